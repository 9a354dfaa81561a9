pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import kavul.framework
import kavul.route_names
import kavul.components
import kavul.home

// "/save-server": adds a server to the saved list or edits one. The texts and flags live
// in HomeController, which jumpServer fills before each opening.
Page {
    id: page
    objectName: "saveServerView"
    focus: true

    required property HomeController controller
    // Messages of the last Submit's checks, shown under their fields.
    property string urlError: ""
    property string usernameError: ""

    function icon(name) {
        return Qt.resolvedUrl("icons/" + name + ".svg")
    }

    // The form's controls in focus order; the logo field only while editing.
    function formControls() {
        const list = [remarkField]
        if (logoField.visible)
            list.push(logoField)
        if (logoField.clearable)
            list.push(logoField.clearButton)
        list.push(urlField, usernameField, passwordField, eyeButton, submitButton)
        return list
    }

    function moveFocus(step) {
        const list = formControls()
        let at = list.findIndex(item => item.activeFocus)
        at = at < 0 ? 0 : (at + step + list.length) % list.length
        list[at].forceActiveFocus()
    }

    function focusAfter(item) {
        const list = formControls()
        const at = list.indexOf(item)
        list[Math.min(at + 1, list.length - 1)].forceActiveFocus()
    }

    function validate() {
        urlError = controller.validateUrl(urlField.text)
        usernameError = controller.validateUsername(usernameField.text)
        return urlError === "" && usernameError === ""
    }

    function submitPressed() {
        if (!validate())
            return
        controller.submit()
    }

    // The form takes the focus when the screen opens.
    Component.onCompleted: formScope.forceActiveFocus()

    Connections {
        target: page.controller
        function onFocusRequested(target) {
            if (target === HomeController.FormScope)
                formScope.forceActiveFocus()
            else if (target === HomeController.SubmitButton)
                submitButton.forceActiveFocus()
        }
    }

    header: ToolBar {
        objectName: "appBar"
        Material.background: "transparent"
        Material.elevation: 0

        ToolButton {
            objectName: "backButton"
            Accessible.name: qsTr("Back")
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            icon.source: page.icon("back")
            onClicked: Router.back()
        }
        Label {
            objectName: "title"
            anchors.centerIn: parent
            font.pixelSize: 20
            text: page.controller.isEdit ? qsTr("Update_server") : qsTr("Add_server")
        }
        ToolButton {
            objectName: "selectIconButton"
            Accessible.name: qsTr("Logo")
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            visible: page.controller.isEdit
            icon.source: page.icon("flag")
            onClicked: Router.toNamed(Routes.selectIcon)
        }
    }

    Flickable {
        anchors.fill: parent
        contentWidth: width
        contentHeight: column.implicitHeight + 32
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        FocusScope {
            id: formScope
            objectName: "formScope"
            width: parent.width
            height: column.implicitHeight
            focus: true

            // Arrow keys move through the form on presses only; repeats and releases do not.
            Keys.onPressed: event => {
                if (event.key !== Qt.Key_Down && event.key !== Qt.Key_Up)
                    return
                event.accepted = true
                if (!event.isAutoRepeat)
                    page.moveFocus(event.key === Qt.Key_Down ? 1 : -1)
            }

            ColumnLayout {
                id: column
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.top: parent.top
                anchors.margins: 16
                spacing: 12

                Image {
                    objectName: "logoImage"
                    Layout.alignment: Qt.AlignHCenter
                    Layout.preferredWidth: 50
                    Layout.preferredHeight: 50
                    sourceSize.width: 50
                    fillMode: Image.PreserveAspectFit
                    source: page.controller.assetsUrl + "/assets/images/emby.svg"
                }

                FormField {
                    id: remarkField
                    objectName: "remarkField"
                    focus: true
                    label: qsTr("Remark")
                    iconSource: page.icon("remark")
                    text: page.controller.remark
                    onTextEdited: page.controller.remark = text
                    onAccepted: page.focusAfter(remarkField)
                }
                // A picked bundled icon shows as its picture and name, not as its data
                // address; clearing it makes the field editable again.
                FormField {
                    id: logoField
                    objectName: "logoField"
                    readonly property bool pickedIcon: page.controller.logoName !== ""
                    visible: page.controller.isEdit
                    label: qsTr("Logo")
                    iconSource: page.icon("logo")
                    preview: page.controller.logo
                    readOnly: pickedIcon
                    clearable: pickedIcon
                    text: pickedIcon ? page.controller.logoName : page.controller.logo
                    onTextEdited: page.controller.logo = text
                    onAccepted: page.focusAfter(logoField)
                    onCleared: {
                        page.controller.logo = ""
                        logoField.forceActiveFocus()
                    }
                }
                FormField {
                    id: urlField
                    objectName: "urlField"
                    label: qsTr("Url")
                    iconSource: page.icon("url")
                    inputMethodHints: Qt.ImhUrlCharactersOnly | Qt.ImhNoAutoUppercase
                    error: page.urlError
                    text: page.controller.url
                    onTextEdited: page.controller.url = text
                    onAccepted: page.focusAfter(urlField)
                }
                FormField {
                    id: usernameField
                    objectName: "usernameField"
                    label: qsTr("Username")
                    iconSource: page.icon("username")
                    inputMethodHints: Qt.ImhNoAutoUppercase
                    error: page.usernameError
                    text: page.controller.username
                    onTextEdited: page.controller.username = text
                    onAccepted: page.focusAfter(usernameField)
                }
                RowLayout {
                    Layout.fillWidth: true
                    FormField {
                        id: passwordField
                        objectName: "passwordField"
                        Layout.fillWidth: true
                        label: qsTr("Password")
                        iconSource: page.icon("password")
                        echoMode: page.controller.passwordVisible ? TextInput.Normal : TextInput.Password
                        inputMethodHints: Qt.ImhSensitiveData | Qt.ImhNoPredictiveText
                        text: page.controller.password
                        onTextEdited: page.controller.password = text
                        onAccepted: submitButton.forceActiveFocus()
                    }
                    ToolButton {
                        id: eyeButton
                        objectName: "eyeButton"
                        Accessible.name: qsTr(page.controller.passwordVisible ? "Hide" : "Show")
                        icon.source: page.icon(page.controller.passwordVisible ? "eye" : "eye_off")
                        onClicked: page.controller.passwordVisible = !page.controller.passwordVisible
                        Keys.onReturnPressed: clicked()
                        Keys.onEnterPressed: clicked()
                    }
                }

                SubmitButton {
                    id: submitButton
                    objectName: "submitButton"
                    Layout.fillWidth: true
                    Layout.topMargin: 8
                    enabled: !page.controller.isLoading
                    text: qsTr("Submit")
                    onClicked: page.submitPressed()
                    Keys.onReturnPressed: if (enabled) page.submitPressed()
                    Keys.onEnterPressed: if (enabled) page.submitPressed()
                }
            }
        }
    }

    // A text field with its icon, its label above it (shown whether or not the field holds
    // text) and the message of a failed check under it.
    component FormField: FocusScope {
        id: field
        property alias label: caption.text
        property alias text: input.text
        property alias echoMode: input.echoMode
        property alias inputMethodHints: input.inputMethodHints
        property alias readOnly: input.readOnly
        property url iconSource
        // A picture the field's text stands for, shown before the text when it loads.
        property string preview: ""
        // Shows a button at the end that empties the field (cleared()).
        property bool clearable: false
        readonly property Item clearButton: clear
        property string error: ""
        signal textEdited()
        signal accepted()
        signal cleared()

        Layout.fillWidth: true
        implicitHeight: fieldColumn.implicitHeight

        ColumnLayout {
            id: fieldColumn
            anchors.left: parent.left
            anchors.right: parent.right
            spacing: 2

            Label {
                id: caption
                objectName: "label"
                Layout.leftMargin: 32
                font.pixelSize: 12
                color: input.activeFocus ? Theme.current.primary : Theme.current.onSurfaceVariant
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                Image {
                    source: field.iconSource
                    sourceSize.width: 24
                    sourceSize.height: 24
                    Layout.alignment: Qt.AlignVCenter
                }
                RoundedImage {
                    id: previewImage
                    objectName: "preview"
                    Layout.preferredWidth: 32
                    Layout.preferredHeight: 32
                    Layout.alignment: Qt.AlignVCenter
                    radius: 16
                    source: field.preview
                    visible: field.preview !== "" && status !== RoundedImage.Error
                }
                TextField {
                    id: input
                    objectName: "input"
                    Layout.fillWidth: true
                    focus: true
                    selectByMouse: true
                    Accessible.name: caption.text
                    onTextEdited: field.textEdited()
                    onAccepted: field.accepted()
                }
                ToolButton {
                    id: clear
                    objectName: "clearButton"
                    visible: field.clearable
                    Accessible.name: qsTr("Clear")
                    contentItem: Glyph { name: "close" }
                    onClicked: field.cleared()
                    Keys.onReturnPressed: clicked()
                    Keys.onEnterPressed: clicked()
                }
            }
            Label {
                objectName: "error"
                visible: text !== ""
                text: field.error
                color: Material.color(Material.Red)
                font.pixelSize: 12
                Layout.leftMargin: 32
            }
        }
    }
}
