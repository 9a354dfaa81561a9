import QtQuick

// Gets its controller from its route's binding.
Item {
    objectName: "ownedPage"
    required property QtObject controller
}
