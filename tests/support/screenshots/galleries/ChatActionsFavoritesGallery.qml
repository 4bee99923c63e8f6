import QtQuick
import Kova

// The favourites page of the direct conversation with Ana, as a profile opens it.
Rectangle {
    color: AppTheme.background
    PushedPage {
        anchors.fill: parent
        screenName: "FavoritesScreen"
        title: "Mensagens favoritas"
        arguments: ({ peer: "ana", title: "Ana Souza" })
    }
}
