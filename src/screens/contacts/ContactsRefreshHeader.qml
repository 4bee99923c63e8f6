import QtQuick
import Kova

// The top of a list while a pull to refresh runs.
Item {
    id: header
    property bool active: false
    height: active ? 44 : 0
    BusyRing {
        anchors.centerIn: parent
        visible: header.active
        size: 24
        color: AppTheme.primary
    }
}
