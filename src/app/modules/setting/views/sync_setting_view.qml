pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import kavul.framework
import kavul.components
import kavul.setting

// "/sync-setting": the WebDAV form. Typing changes nothing stored until "Submit" or
// "Start_sync" stores the whole form. Usable from the keyboard alone: the arrow keys walk
// the controls of the form's focus scope.
SettingPage {
    id: page
    objectName: "syncSettingView"
    titleKey: "Sync_setting"

    component FieldHeading: Label {
        property string key
        Layout.fillWidth: true
        text: qsTr(key)
        color: Theme.current.onSurface
    }

    component FormField: TextField {
        required property TextFieldState source
        Layout.fillWidth: true
        text: source.text
        onTextEdited: source.text = text
        placeholderTextColor: "grey"
        // Inside the outline the text keeps clear of the border.
        leftPadding: 12
        rightPadding: 12
        topPadding: 10
        bottomPadding: 10
        background: Rectangle {
            radius: 3
            border.width: 1
            border.color: "grey"
            color: "transparent"
        }
    }

    FocusScope {
        id: scopeNode
        objectName: "scopeNode"
        Layout.fillWidth: true
        implicitHeight: form.implicitHeight
        focus: true

        ColumnLayout {
            id: form
            width: parent.width
            anchors.margins: 16
            spacing: 8

            Keys.onPressed: event => {
                if (event.key === Qt.Key_Down || event.key === Qt.Key_Up) {
                    const next = page.nextControl(event.key === Qt.Key_Down)
                    if (next)
                        next.forceActiveFocus()
                    event.accepted = true
                }
            }

            FieldHeading { key: "Webdav_url"; Layout.leftMargin: 16 }
            FormField {
                id: urlField
                objectName: "urlField"
                Accessible.name: qsTr("Webdav_url")
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                source: page.controller.urlController
                placeholderText: qsTr("Url")
                focus: true
                onAccepted: usernameField.forceActiveFocus()
            }
            FieldHeading { key: "Webdav_username"; Layout.leftMargin: 16 }
            FormField {
                id: usernameField
                objectName: "usernameField"
                Accessible.name: qsTr("Webdav_username")
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                source: page.controller.usernameController
                placeholderText: qsTr("Username")
                onAccepted: passwordField.forceActiveFocus()
            }
            FieldHeading { key: "Webdav_password"; Layout.leftMargin: 16 }
            FormField {
                id: passwordField
                objectName: "passwordField"
                Accessible.name: qsTr("Webdav_password")
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                source: page.controller.passwordController
                placeholderText: qsTr("Password")
                echoMode: TextInput.Password
                passwordMaskDelay: 0
                // The text never leaves the field: no copy, no drag, no input history.
                inputMethodHints: Qt.ImhHiddenText | Qt.ImhSensitiveData | Qt.ImhNoPredictiveText
                onAccepted: submitNode.forceActiveFocus()
            }
            SettingStepperRow {
                id: thresholdRow
                objectName: "thresholdRow"
                visible: !page.large
                title: qsTr("UpdatedAt_threshold")
                value: page.controller.threshold
                min: 5
                max: 30
                step: 1
                inputWidth: 115
                onChanged: v => page.controller.threshold = Math.trunc(v)
            }
            RowLayout {
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                spacing: 12
                Button {
                    id: syncButton
                    objectName: "startSyncButton"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    text: qsTr("Start_sync")
                    onClicked: page.controller.startSync()
                    Keys.onReturnPressed: clicked()

                    // A run under way, also one waiting for an earlier run to end.
                    BusyIndicator {
                        objectName: "syncBusy"
                        anchors.right: parent.right
                        anchors.rightMargin: 8
                        anchors.verticalCenter: parent.verticalCenter
                        height: parent.height - 16
                        width: height
                        running: page.controller.syncing
                        visible: running
                    }
                }
                SubmitButton {
                    id: submitNode
                    objectName: "submitButton"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    text: qsTr("Submit")
                    onClicked: page.controller.submitWebdav().then(function () { Router.back() })
                    Keys.onReturnPressed: clicked()
                }
            }
        }
    }

    // The focusable controls of the form, in order.
    function controls() {
        const shown = []
        for (const c of [urlField, usernameField, passwordField, thresholdRow.input, syncButton, submitNode]) {
            if (c && c.visible && c.enabled)
                shown.push(c)
        }
        return shown
    }

    function nextControl(forward) {
        const list = controls()
        let at = list.findIndex(c => c.activeFocus)
        if (at < 0)
            return list.length > 0 ? list[0] : null
        at += forward ? 1 : -1
        return at >= 0 && at < list.length ? list[at] : null
    }
}
