pragma ComponentBehavior: Bound

import QtQuick
import kavul.core
import kavul.components

// A skeleton section title: a bar 50 wide and 12 high, 16 in from the sides.
Item {
    objectName: "titlePlaceholder"
    implicitWidth: 82
    implicitHeight: 12

    ShimmerBox {
        objectName: "bar"
        x: 16
        width: 50
        height: 12
        radius: StyleString.lgRadius
    }
}
