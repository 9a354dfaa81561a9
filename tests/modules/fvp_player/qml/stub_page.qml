import QtQuick

Item { objectName: "stubPage" }
