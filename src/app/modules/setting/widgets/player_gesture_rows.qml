pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import kavul.components
import kavul.core
import kavul.setting

// The gesture switches both players' pages show, a divider between neighbours.
ColumnLayout {
    id: rows

    required property PlayerSettingObject setting

    Layout.fillWidth: true
    spacing: 0

    SettingSwitchRow {
        objectName: "seekGestureRow"
        title: qsTr("Seek_gesture")
        value: rows.setting.enableSeekGesture
        onSwitched: v => rows.setting.enableSeekGesture = v
    }
    SettingDivider { Layout.fillWidth: true }
    SettingSwitchRow {
        objectName: "speedupGestureRow"
        title: qsTr("Speedup_gesture")
        value: rows.setting.enableLongpressSpeedup
        onSwitched: v => rows.setting.enableLongpressSpeedup = v
    }
    SettingDivider { Layout.fillWidth: true }
    SettingSwitchRow {
        objectName: "doubleTapSeekRow"
        title: qsTr("Enable_seek_when_double_tap")
        value: rows.setting.enableSeekOnDoubleTap
        onSwitched: v => rows.setting.enableSeekOnDoubleTap = v
    }
    SettingDivider { Layout.fillWidth: true }
    SettingSwitchRow {
        objectName: "volumeGestureRow"
        title: qsTr("Volume_gesture")
        value: rows.setting.enableVolumeGesture
        onSwitched: v => rows.setting.enableVolumeGesture = v
    }
    SettingDivider { Layout.fillWidth: true }
    SettingSwitchRow {
        objectName: "brightnessGestureRow"
        title: qsTr("Brightness_gesture")
        value: rows.setting.enableBrightnessGesture
        onSwitched: v => rows.setting.enableBrightnessGesture = v
    }
}
