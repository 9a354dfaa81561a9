import QtQuick

// The page under the player.
Item {
    objectName: "stubPage"
}
