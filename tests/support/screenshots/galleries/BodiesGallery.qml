import QtQuick
import Kova

// Message bodies, for review: text with markup, code, the voice slot (outlined here), the
// bot buttons and HTML reports.
Rectangle {
    color: AppTheme.background

    Flow {
        x: 16
        y: 16
        width: parent.width - 32
        spacing: 8

        BodySample { body.msgType: "text"; body.messageId: 1; body.body: "*Bom dia!* Segue o _resumo_ de ontem, veja https://kova.example/ajuda e ~ignore~ o `rascunho`." }
        BodySample { own: true; body.msgType: "text"; body.messageId: 2; body.body: "Aqui o script:\n```python\ndef soma(a, b):\n    return a + b\n```\nFunciona?" }
        BodySample {
            body.msgType: "text"
            body.messageId: 14
            body.body: "Deseja confirmar o pedido #4521?"
            body.integrationPayload: ({ "buttons": [
                { "id": "sim", "label": "Confirmar" },
                { "id": "nao", "label": "Cancelar pedido" },
                { "url": "https://loja.example/pedido/4521", "label": "Ver pedido" },
                { "url": "https://loja.example/ajuda" } ] })
        }
        BodySample { body.msgType: "html"; body.messageId: 11; body.body: "<h1>Vendas</h1>"; body.caption: "Vendas de junho" }
        BodySample { own: true; body.msgType: "html"; body.messageId: 12; body.body: "<p>x</p>" }
        BodySample {
            body.msgType: "audio"
            body.messageId: 13
            Rectangle { anchors.fill: parent; color: "transparent"; border.color: AppTheme.outline; radius: 8 }
        }
    }
}
