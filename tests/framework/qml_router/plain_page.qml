import QtQuick

Item {
    objectName: "plainPage"
    property int depthSeen: 0
}
