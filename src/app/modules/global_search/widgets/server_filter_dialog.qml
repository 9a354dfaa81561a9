pragma ComponentBehavior: Bound

import QtQuick
import kavul.global_search

// Which servers' results to show: one tick box row per server that returned results.
ServerCheckDialog {
    id: dialog
    objectName: "serverFilterDialog"

    required property GlobalSearchController controller

    model: dialog.controller.serversWithResults
    onTickRequested: (index, serverKey, ticked) => dialog.controller.changeFilter(ticked, serverKey)
}
