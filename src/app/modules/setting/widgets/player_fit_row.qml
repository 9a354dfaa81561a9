pragma ComponentBehavior: Bound

import QtQuick
import kavul.core
import kavul.setting

// The video fit of either player.
SettingSelectRow {
    id: row

    required property PlayerSettingObject setting

    objectName: "videoFitRow"
    title: qsTr("Video_fit")
    options: [{ label: qsTr("fill"), value: 0 }, { label: qsTr("contain"), value: 1 },
        { label: qsTr("cover"), value: 2 }, { label: qsTr("fitWidth"), value: 3 },
        { label: qsTr("fitHeight"), value: 4 }]
    value: row.setting.videoFit
    onPicked: v => row.setting.videoFit = v
}
