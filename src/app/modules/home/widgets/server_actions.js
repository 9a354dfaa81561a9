.pragma library
// Actions shared by the server displays, on the server at `index` of the shown list (what
// the keyboard views report).

// Opens the Edit/Delete dialog of the server.
function showBottomSheet(overlays, controller, index) {
    const model = controller.filterServers
    if (index < 0 || index >= model.count)
        return
    const server = model.serverAt(index)
    overlays.openDialog(Qt.resolvedUrl("server_action_dialog.qml"),
                        { index: index, title: model.displayName(server), serverKey: server.serverKey,
                          controller: controller })
}

// Opens the server.
function openAt(controller, index) {
    const model = controller.filterServers
    if (index >= 0 && index < model.count)
        controller.openServer(model.serverAt(index).serverKey)
}
