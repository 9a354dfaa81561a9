import QtQuick

// The page below the cast screen.
Item {
    objectName: "stubPage"
}
