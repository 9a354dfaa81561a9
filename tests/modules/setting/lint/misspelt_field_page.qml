pragma ComponentBehavior: Bound

import QtQuick
import kavul.core
import kavul.setting

// A settings row bound to a field its record lacks: qmllint names it.
SettingPage {
    id: page

    readonly property PlaySettingObject setting: page.controller.playSetting

    SettingSwitchRow {
        title: qsTr("Seek_gesture")
        value: page.setting.enableSeekGestur
    }
}
