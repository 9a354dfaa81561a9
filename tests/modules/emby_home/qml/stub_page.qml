import QtQuick
import QtQuick.Controls

// Stands in for the pages the home page opens.
Page {
    objectName: "stubPage"
}
