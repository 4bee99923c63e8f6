import QtQuick

// The base of every routed screen. The routed stack sets these properties when it builds
// the view, and hands a view that stays on screen its new arguments and location in place.
Item {
    // The page's key: a view stays while its key stands at the same stack position.
    property string routeKey: ""
    // The page's arguments by name, as the route table checked them.
    property var routeArguments: ({})
    // The location the page was opened at, with its query ("/chat/12?peer=ana").
    property string routeLocation: ""
    // The NavigationHost: go, push and pop.
    property var navigation: null
}
