pragma ComponentBehavior: Bound

import QtQuick
import kavul.global_search

// Which saved servers to search: one tick box row per saved server, in saved order.
ServerCheckDialog {
    id: dialog
    objectName: "serverChoiceDialog"

    required property GlobalSearchController controller

    model: dialog.controller.savedServers
    onTickRequested: (index, serverKey, ticked) => dialog.controller.setServerChosen(index, ticked)
}
