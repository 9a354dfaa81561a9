pragma ComponentBehavior: Bound

import QtQuick
import kavul.core
import kavul.setting

// Whether the player shows its network speed: shown, not changed from this page.
SettingSwitchRow {
    id: row

    required property PlayerSettingObject setting

    objectName: "speedVisibleRow"
    title: qsTr("Internet_speed_visible")
    value: row.setting.speedChipVisible
    changeable: false
}
