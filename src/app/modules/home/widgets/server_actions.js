.pragma library
// Actions shared by the server displays.

// Opens the Edit/Delete dialog of the server at `index` of the shown list.
function showBottomSheet(overlays, controller, index) {
    const server = controller.filterServers.get(index)
    if (!server || server.serverKey === undefined)
        return
    overlays.openDialog(Qt.resolvedUrl("server_action_dialog.qml"),
                        { index: index, title: server.displayName, serverKey: server.serverKey,
                          controller: controller })
}

// Opens the server at `index` of the shown list.
function openAt(controller, index) {
    const server = controller.filterServers.get(index)
    if (server && server.serverKey !== undefined)
        controller.openServer(server.serverKey)
}
