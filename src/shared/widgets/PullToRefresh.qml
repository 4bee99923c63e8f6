import QtQuick

// Pull to refresh for a list, also with a mouse: dragging the list down past its top by
// more than 64 px and letting go, or turning the wheel towards the top while the list
// stands at its top (three notches), asks for `refresh`. It lies over the list, takes no
// clicks, and leaves every wheel turn to the list as well:
//   PullToRefresh { list: rows; onRefresh: vm.refresh() }
MouseArea {
    id: pull

    required property Flickable list
    signal refresh()

    anchors.fill: list
    enabled: list.visible
    acceptedButtons: Qt.NoButton

    // How far the wheel has pulled at the top; any other turn starts over.
    property real wheelPulled: 0

    onWheel: wheel => {
        if (pull.list.atYBeginning && wheel.angleDelta.y > 0) {
            wheelPulled += wheel.angleDelta.y
            if (wheelPulled >= 360) {
                wheelPulled = 0
                pull.refresh()
            }
        } else {
            wheelPulled = 0
        }
        wheel.accepted = false
    }

    Connections {
        target: pull.list
        function onDragEnded() {
            if (pull.list.verticalOvershoot < -64)
                pull.refresh()
        }
    }
}
