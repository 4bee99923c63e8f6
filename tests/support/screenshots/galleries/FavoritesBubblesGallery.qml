import QtQuick
import Kova

// The favourites page of the direct conversation with Ana with bubbles of every kind: a
// picture, a report, a PDF file, code and text.
Rectangle {
    color: AppTheme.background
    PushedPage {
        anchors.fill: parent
        screenName: "FavoritesScreen"
        title: "Mensagens favoritas"
        arguments: ({ peer: "ana", title: "Ana Souza" })
    }
}
