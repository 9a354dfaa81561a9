pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import kavul.components
import kavul.core
import kavul.setting

// Skipping the end and the opening, with their thresholds, on both players' pages.
ColumnLayout {
    id: rows

    required property PlayerSettingObject setting
    property bool large: false

    Layout.fillWidth: true
    spacing: 0

    SettingSwitchRow {
        objectName: "skipEndRow"
        title: qsTr("Enable_skip_end")
        value: rows.setting.enableJumpToNext
        onSwitched: v => rows.setting.enableJumpToNext = v
    }
    SettingDivider { Layout.fillWidth: true }
    SettingNumberRow {
        name: "skipEndThreshold"
        large: rows.large
        min: 10
        max: 300
        divisions: 29
        step: 10
        title: qsTr("Skip_end_threshold") + " (" + qsTr("Second") + ")"
        value: rows.setting.jumpToNextThreshold
        onChanged: v => rows.setting.jumpToNextThreshold = v
    }
    SettingDivider { Layout.fillWidth: true }
    SettingSwitchRow {
        objectName: "skipOpeningRow"
        title: qsTr("Enable_skip_opening")
        value: rows.setting.enableSkipOpening
        onSwitched: v => rows.setting.enableSkipOpening = v
    }
    SettingDivider { Layout.fillWidth: true }
    SettingNumberRow {
        name: "skipOpeningThreshold"
        large: rows.large
        min: 10
        max: 300
        divisions: 29
        step: 10
        title: qsTr("Skip_opening_threshold") + " (" + qsTr("Second") + ")"
        value: rows.setting.skipOpeningThreshold
        onChanged: v => rows.setting.skipOpeningThreshold = v
    }
}
