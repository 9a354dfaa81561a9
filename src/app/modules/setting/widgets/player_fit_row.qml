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
    // The entry's index is the stored fit.
    labels: [qsTr("fill"), qsTr("contain"), qsTr("cover"), qsTr("fitWidth"), qsTr("fitHeight")]
    currentIndex: row.setting.videoFit
    onPicked: index => row.setting.videoFit = index
}
