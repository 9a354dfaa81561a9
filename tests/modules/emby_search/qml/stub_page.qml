import QtQuick
import QtQuick.Controls

// Stands in for the pages the browsing pages open.
Page {
    objectName: "stubPage"
}
