pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import kavul.framework
import kavul.components

// A failed or empty load: the logo, the message, "Refresh" (refreshRequested) and "Back".
Rectangle {
    id: box
    objectName: "emptyData"

    property string message: ""

    // "Refresh" pressed.
    signal refreshRequested()

    implicitHeight: 400
    color: Theme.current.surface

    ColumnLayout {
        anchors.centerIn: parent
        spacing: 20

        Image {
            objectName: "logo"
            Layout.alignment: Qt.AlignHCenter
            Layout.preferredHeight: 200
            Layout.preferredWidth: 200
            sourceSize.height: 200
            fillMode: Image.PreserveAspectFit
            // Off the UI thread: the first picture file loaded in the process loads every
            // image-format plug-in of the toolkit, which the first screen must not wait for.
            asynchronous: true
            source: AppAssets.kavulLogo
        }

        Label {
            objectName: "message"
            Layout.alignment: Qt.AlignHCenter
            text: box.message
            color: Theme.current.onSurface
        }

        RowLayout {
            Layout.alignment: Qt.AlignHCenter
            spacing: 8
            Button {
                objectName: "refreshButton"
                flat: true
                text: qsTr("Refresh")
                onClicked: box.refreshRequested()
            }
            Button {
                objectName: "backButton"
                flat: true
                text: qsTr("Back")
                onClicked: Router.back()
            }
        }
    }
}
