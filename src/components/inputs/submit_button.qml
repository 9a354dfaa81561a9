import QtQuick
import QtQuick.Controls
import kavul.framework

// A form's full-width primary button: the primary colour with its text in on-primary, so
// it stays readable in the dark theme, whose primary is light (the style's own text on a
// highlighted button is always white).
Button {
    id: button
    highlighted: true

    contentItem: Label {
        text: button.text
        font: button.font
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        color: Theme.current.onPrimary
        opacity: button.enabled ? 1 : 0.6
    }
}
