import QtQuick
import QtQuick.Controls

// Stands in for the server list under the settings pages.
Page {
    objectName: "stubPage"
}
