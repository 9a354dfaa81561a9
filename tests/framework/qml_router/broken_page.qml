import QtQuick

Item {
    property int broken: 
}
