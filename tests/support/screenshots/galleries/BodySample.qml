import QtQuick
import Kova

// One message body in a plain bubble of its side (own: green, right; others: the surface,
// left), inside a cell of the bodies galleries.
Item {
    id: cell
    property alias body: body
    property bool own: false
    default property alias bodyData: body.data

    width: parent ? (parent.width > 760 ? (parent.width - 16) / 2 : parent.width) : 400
    height: bubble.height

    Rectangle {
        id: bubble
        x: cell.own ? cell.width - width : 0
        width: body.implicitWidth + 26
        height: body.implicitHeight + 16
        radius: 16
        color: cell.own ? "#20A078" : (AppTheme.isDark ? "#2C3344" : AppTheme.surfaceContainerHighest)
        border.width: cell.own ? 0 : 1
        border.color: AppTheme.isDark ? Qt.rgba(1, 1, 1, 0.06) : "#DDE3F5"
        MessageBody {
            id: body
            x: 13
            y: 9
            width: implicitWidth
            outgoing: cell.own
            backdrop: bubble.color
            maxWidth: Math.min(494, cell.width - 26 - 56)
        }
    }
}
