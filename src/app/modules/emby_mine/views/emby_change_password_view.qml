pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import kavul.framework
import kavul.components
import kavul.emby_mine

// The password change: old, new and repeated password; "Submit" closes the page once the
// server took the new password.
Page {
    id: page
    objectName: "embyChangePasswordView"

    required property EmbyMineController controller

    background: Rectangle { color: Theme.current.surface }

    header: MineAppBar { title: qsTr("Change_password") }

    component PasswordField: ColumnLayout {
        id: passwordField
        property string key
        property alias text: field.text
        Layout.fillWidth: true
        Label { text: qsTr(passwordField.key); color: Theme.current.onSurface }
        TextField {
            id: field
            objectName: passwordField.key + "Field"
            Layout.fillWidth: true
            placeholderText: qsTr(passwordField.key)
            Accessible.name: qsTr(passwordField.key)
            echoMode: TextInput.Password
            passwordCharacter: "\u2022"
            inputMethodHints: Qt.ImhSensitiveData | Qt.ImhNoPredictiveText
        }
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 16
        spacing: 12

        PasswordField {
            key: "Old_password"
            text: page.controller.oldPassword
            onTextChanged: if (page.controller) page.controller.oldPassword = text
        }
        PasswordField {
            key: "New_password"
            text: page.controller.newPassword
            onTextChanged: if (page.controller) page.controller.newPassword = text
        }
        PasswordField {
            key: "Repeat_password"
            text: page.controller.repeatPassword
            onTextChanged: if (page.controller) page.controller.repeatPassword = text
        }
        SubmitButton {
            objectName: "submitButton"
            Layout.topMargin: 20
            Layout.fillWidth: true
            Layout.preferredHeight: 50
            text: qsTr("Submit")
            onClicked: page.controller.submitPassword().then(function (ok) { if (ok) Router.back() })
        }
        Item { Layout.fillHeight: true }
    }
}
