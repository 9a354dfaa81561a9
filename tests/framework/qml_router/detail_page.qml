import QtQuick
import kavul.framework

// Shows its route's parameters and binds to the controller its binding registered.
Rectangle {
    id: page
    objectName: "detailPage"
    required property Route route
    property string title: page.route.parameters.title ?? ""
    property string itemId: page.route.parameter("id")
    property string given: ""
    readonly property QtObject controller: Services.find("PageController")
    property string controllerText: controller ? controller.text : "none"
    color: "white"

    Text {
        text: page.title
    }

    function openWithCallback() {
        return Router.toNamed("/plain", {}, { onBack: function (value) { page.given = "back " + value; return value * 2 }, empty: null })
    }

    function goBack(result) {
        Router.back(result)
    }

    function callArgument(name, value) {
        return page.route.arguments[name].call([value])
    }
}
