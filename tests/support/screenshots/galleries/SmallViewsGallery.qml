import QtQuick
import Kova

// The shared small views side by side, for review.
Rectangle {
    color: AppTheme.background

    AppIcons { id: icons }

    Flickable {
        anchors.fill: parent
        contentHeight: content.height + 32
        Column {
            id: content
            x: 16
            y: 16
            width: parent.width - 32
            spacing: 16

            OfflineBanner { width: parent.width }

            Flow {
                width: parent.width
                spacing: 12
                Avatar { name: "Ana"; size: AvatarSize.Small }
                Avatar { name: "Ana Maria Souza" }
                Avatar { name: "Zé Ninguém"; size: AvatarSize.Large }
                Avatar { name: "😀 Sorriso"; diameter: 56 }
                Avatar { name: "🇧🇷 Brasil"; diameter: 50 }
                TappableAvatar { name: "<b>Bia</b>"; size: AvatarSize.Medium; tappable: true }
                Avatar { name: "" }
                Avatar { name: "   " }
                Avatar { name: "Grupo de Trabalho"; imageUrl: "http://127.0.0.1:1/missing.png"; size: AvatarSize.Large }
            }

            DateSeparator { width: parent.width; date: new Date(2026, 5, 15, 9, 0) }
            DateSeparator { width: parent.width; date: new Date(2026, 5, 14, 9, 0) }
            DateSeparator { width: parent.width; date: new Date(2026, 2, 5, 9, 0) }
            DateSeparator { width: parent.width; date: new Date(2024, 2, 5, 9, 0) }

            VortelText {
                width: Math.min(480, parent.width)
                linkify: true
                text: "*Negrito*, _itálico_, ~riscado~ e `código`; <b>isto</b> fica literal. Veja https://kova.example/ajuda"
            }
            CodeBlock {
                width: Math.min(480, parent.width)
                language: "python"
                code: "def soma(a, b):\n    # devolve a soma\n    return a + b  # \"<fim>\""
            }

            Flow {
                width: parent.width
                spacing: 16
                Rectangle {
                    width: Math.min(340, content.width)
                    height: 220
                    color: AppTheme.surface
                    border.color: AppTheme.divider
                    EmptyState {
                        anchors.centerIn: parent
                        icon: icons.chatBubbleOutline
                        title: "Nenhuma conversa"
                        subtitle: "<i>Comece</i> uma conversa com um contato"
                        actionLabel: "Nova conversa"
                        actionEnabled: true
                    }
                }
                EmojiPicker {
                    width: Math.min(340, content.width)
                    height: 320
                }
                EmojiPicker {
                    width: Math.min(340, content.width)
                    height: 320
                    category: 1
                }
            }
        }
    }
}
