pragma Singleton
pragma ComponentBehavior: Bound
import QtQml

// Code points of the Material Icons font (Glyphs.family) used by the media parts beyond the
// names Glyphs lists.
QtObject {
    readonly property string arrowBackIos: "\ue5e0"
    readonly property string arrowForwardIos: "\ue5e1"
    readonly property string arrowForward: "\ue5c8"
    readonly property string arrowUpward: "\ue5d8"
    readonly property string arrowDownward: "\ue5db"
    readonly property string checkCircle: "\ue86c"
    readonly property string contentCopy: "\ue14d"
    readonly property string chevronRight: "\ue5cc"
}
