pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import kavul.framework
import kavul.core

// The item's overview, folded to three lines; only the "More" and "Collapse" links fold
// and unfold it.
Column {
    id: overview
    objectName: "embyDetailOverview"

    property embyItem media
    property bool expanded: false

    readonly property string body: media.Overview !== "" ? media.Overview : qsTr("None")

    spacing: 2

    Label {
        id: text
        objectName: "overviewText"
        width: overview.width
        text: overview.body
        wrapMode: Text.Wrap
        maximumLineCount: overview.expanded ? 100000 : 3
        elide: Text.ElideRight
        color: Theme.current.onSurface
    }
    Label {
        id: foldLink
        objectName: "foldLink"
        visible: overview.expanded || text.truncated
        text: overview.expanded ? qsTr("Collapse") : qsTr("More")
        color: Theme.current.primary
        MouseArea {
            anchors.fill: parent
            Accessible.role: Accessible.Link
            Accessible.name: foldLink.text
            Accessible.onPressAction: overview.expanded = !overview.expanded
            activeFocusOnTab: true
            onClicked: overview.expanded = !overview.expanded
        }
    }
}
