// The toolkit's QML modules whose plug-ins the first screen loads, imported in the
// application's entry ahead of libmpv's start-up check: the dynamic loader takes one load at
// a time, and a plug-in waiting behind libmpv's libraries would hold up the UI thread.
// Nothing of it is ever created.
import QtQuick
import QtQuick.Window
import QtQuick.Layouts
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Controls.Material.impl

QtObject {}
