pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import kavul.framework
import kavul.screencast

// The remote control of one DLNA renderer, shown in a modal dialog by the cast screen.
Item {
    id: dialog
    objectName: "dlnaDialog"

    property DlnaDevice device: null
    // Called with the stop position (milliseconds) after Stop (onBack).
    property callback backCallback
    property string url: ""
    // Milliseconds.
    property real position: 0
    // The start report, given the start position in microseconds, and the stop report, given
    // the stop position in milliseconds.
    property callback startRecordPosition
    property callback stopRecordPosition
    property string title: ""

    readonly property alias state_: remote
    implicitWidth: Math.max(200, (Window.width > 0 ? Window.width : 800) - 100)
    implicitHeight: 480

    DlnaDialogState {
        id: remote
        device: dialog.device
        backCallback: dialog.backCallback
        url: dialog.url
        position: dialog.position
        startRecordPosition: dialog.startRecordPosition
        stopRecordPosition: dialog.stopRecordPosition
        title: dialog.title
    }

    Component.onCompleted: remote.start()

    Rectangle {
        anchors.fill: parent
        anchors.margins: -24 // under the popup's padding too
        radius: 12
        color: Theme.current.surface
    }

    component ActionButton: Button {
        Layout.alignment: Qt.AlignHCenter
        flat: true
    }

    ScrollView {
        anchors.fill: parent
        contentWidth: availableWidth

        ColumnLayout {
            width: parent.width
            spacing: 12

            Label {
                objectName: "friendlyName"
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                text: dialog.device ? dialog.device.friendlyName : ""
                font.bold: true
                font.pixelSize: 18
                wrapMode: Text.Wrap
                color: Theme.current.onSurface
            }
            Label {
                objectName: "deviceKey"
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                text: dialog.device ? dialog.device.key : ""
                color: "grey"
                wrapMode: Text.WrapAnywhere
            }

            // The current-playing card.
            Frame {
                objectName: "currentPlayingCard"
                Layout.fillWidth: true
                visible: remote.hasPositionInfo && remote.trackUri.length > 0
                ColumnLayout {
                    width: parent.width
                    spacing: 6
                    RowLayout {
                        Label { text: qsTr("Current_playing"); color: Theme.current.onSurface }
                        Label {
                            objectName: "playingTitle"
                            Layout.fillWidth: true
                            text: dialog.title
                            font.bold: true
                            elide: Text.ElideRight
                            color: Theme.current.primary
                        }
                    }
                    Label {
                        objectName: "trackUri"
                        Layout.fillWidth: true
                        text: remote.trackUriText
                        font.pixelSize: 12
                        wrapMode: Text.WrapAnywhere
                        color: Theme.current.onSurface
                        Accessible.role: Accessible.Button
                        Accessible.name: remote.trackUriText
                        Accessible.onPressAction: remote.copyTrackUri()
                        activeFocusOnTab: true
                        TapHandler { onTapped: remote.copyTrackUri() }
                    }
                    Label {
                        objectName: "trackTime"
                        visible: remote.absTime.length > 0
                        text: remote.shownTime + " / " + remote.trackDuration
                        color: Theme.current.onSurface
                    }
                }
            }
            Label {
                objectName: "videoInfoNotFound"
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                visible: !(remote.hasPositionInfo && remote.trackUri.length > 0)
                text: qsTr("Video_info_not_found")
                color: Theme.current.onSurface
            }

            RowLayout {
                Layout.alignment: Qt.AlignHCenter
                ActionButton { objectName: "castButton"; text: qsTr("Cast_screen"); onClicked: remote.cast() }
                ActionButton {
                    objectName: "readPlayRecordButton"
                    visible: dialog.position > 0
                    text: qsTr("Read_play_record")
                    onClicked: remote.readPlayRecord()
                }
            }
            RowLayout {
                Layout.alignment: Qt.AlignHCenter
                // Also at position 0: a stopped renderer starts only on Play (or a seek).
                ActionButton { objectName: "playButton"; text: qsTr("Play"); onClicked: remote.play() }
                ActionButton { objectName: "pauseButton"; text: qsTr("Pause"); onClicked: remote.pause() }
                ActionButton { objectName: "stopButton"; text: qsTr("Stop"); onClicked: remote.stop() }
            }
            Repeater {
                model: [10, 30]
                RowLayout {
                    id: seekRow
                    required property int modelData
                    Layout.alignment: Qt.AlignHCenter
                    ActionButton {
                        objectName: "forward" + seekRow.modelData + "Button"
                        text: Tr.params(qsTr("Goforward_count_second"), { second: String(seekRow.modelData) })
                        onClicked: remote.seekBy(seekRow.modelData)
                    }
                    ActionButton {
                        objectName: "backward" + seekRow.modelData + "Button"
                        text: Tr.params(qsTr("Backforward_count_second"), { second: String(seekRow.modelData) })
                        onClicked: remote.seekBy(-seekRow.modelData)
                    }
                }
            }
            RowLayout {
                Layout.alignment: Qt.AlignHCenter
                ActionButton { objectName: "muteButton"; text: qsTr("Mute"); onClicked: remote.mute(true) }
                ActionButton { objectName: "unmuteButton"; text: qsTr("Unmute"); onClicked: remote.mute(false) }
            }
            RowLayout {
                Layout.alignment: Qt.AlignHCenter
                ActionButton { objectName: "increaseVolumeButton"; text: qsTr("Increase_volume"); onClicked: remote.changeVolume(2) }
                ActionButton { objectName: "decreaseVolumeButton"; text: qsTr("Decrease_volume"); onClicked: remote.changeVolume(-2) }
            }
        }
    }
}
