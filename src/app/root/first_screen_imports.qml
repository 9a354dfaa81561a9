// The modules the root view and the first route's page (the server list) import, which
// start-up imports before the window exists; see importFirstScreenModules in app_root.cpp.
// Their own imports follow. A module missing here is imported later, with the window's
// start between, and the first screen comes later for it.
import QtQuick
import QtQuick.Window
import QtQuick.Layouts
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Controls.Material.impl
import kavul.framework
import kavul.core
import kavul.components
import kavul.home

QtObject {}
