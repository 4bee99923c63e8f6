.pragma library

// Messages for the bubble galleries, with the fields the timeline model gives a bubble and
// the place the chat screen would give it. `quote` fills the reply quote slot with a
// stand-in; `localPicture` gives an own image a picture on disk.

function at(hours, minutes) {
    return new Date(2026, 5, 15, hours, minutes)
}

var frames = [
    { messageId: 101, sender: "ana", senderName: "Ana Souza", startsRun: true, timestamp: at(9, 2),
      body: "Bom dia! Alguém viu o relatório de ontem?" },
    { messageId: 102, sender: "ana", senderName: "Ana Souza", startsRun: false, timestamp: at(9, 3),
      body: "Está em https://kova.example/relatorios/junho" },
    { messageId: 103, sender: "carlos", senderName: "Carlos", startsRun: true, timestamp: at(9, 5),
      forwardedFrom: "bia||Equipe de Vendas", forwardedFromDisplayName: "Beatriz Lima",
      body: "Reunião às 15h na sala 2." },
    { messageId: 104, sender: "carlos", senderName: "Carlos", startsRun: false, timestamp: at(9, 6),
      quote: "Ana Souza: Bom dia! Alguém viu o relatório de ontem?", body: "Vi sim, mando já." },
    { messageId: 105, sender: "x", senderName: "<b>x</b>", startsRun: true, timestamp: at(9, 7),
      forwardedFrom: "<i>bia</i>", body: "Nomes com <b>marcação</b> aparecem como texto." },
    { messageId: -1, clientNonce: "n1", sender: "eu", isMine: true, startsRun: true, status: "queued", timestamp: at(9, 10),
      body: "Na fila, sem rede" },
    { messageId: -2, clientNonce: "n2", sender: "eu", isMine: true, startsRun: false, status: "sending", timestamp: at(9, 10),
      body: "Enviando agora" },
    { messageId: 106, sender: "eu", isMine: true, startsRun: false, status: "sent", timestamp: at(9, 11),
      body: "Enviada ao servidor" },
    { messageId: 107, sender: "eu", isMine: true, startsRun: false, status: "delivered", timestamp: at(9, 12),
      isFavorite: true, editedFromId: 99, body: "Entregue, editada e favorita" },
    { messageId: 108, sender: "eu", isMine: true, startsRun: false, status: "read", timestamp: at(9, 13),
      body: "Lida por todos" },
    { messageId: -3, clientNonce: "n3", sender: "eu", isMine: true, startsRun: false, status: "failed", timestamp: at(9, 14),
      body: "Esta não foi enviada" },
    { messageId: 109, sender: "eu", isMine: true, startsRun: false, status: "sent", isRead: true, timestamp: at(9, 15),
      highlighted: true, body: "Destacada depois de um salto" }
]

var contents = [
    { messageId: 201, sender: "eu", isMine: true, startsRun: true, status: "delivered", timestamp: at(10, 1),
      body: "O ajuste ficou assim:\n```python\ndef soma(itens):\n    total = 0\n    for item in itens:\n        # ignora valores vazios\n        if item is None:\n            continue\n        total += item.valor * item.quantidade  # \"preço\" <bruto>\n    return total\n```\nPode revisar?" },
    { messageId: 202, sender: "ana", senderName: "Ana Souza", startsRun: true, timestamp: at(10, 2),
      body: "😀🎉👍" },
    { messageId: 203, sender: "ana", senderName: "Ana Souza", startsRun: false, timestamp: at(10, 3),
      body: "Um texto mais longo para ver a quebra de linha dentro do balão: a largura para em 520 pixels no computador e acompanha a janela quando ela é estreita, sem cortar *negrito*, _itálico_ ou `código`." },
    { messageId: 204, sender: "ana", senderName: "Ana Souza", startsRun: true, timestamp: at(10, 4),
      selectionMode: true, selected: true, body: "Selecionada" },
    { messageId: 205, sender: "eu", isMine: true, startsRun: true, status: "read", timestamp: at(10, 5),
      selectionMode: true, selected: false, body: "Em modo de seleção, não selecionada" }
]

var bodies = [
    { messageId: 301, sender: "ana", senderName: "Ana Souza", startsRun: true, timestamp: at(11, 1),
      msgType: "image", caption: "Foto da obra |gid:12" },
    { messageId: -5, clientNonce: "n5", sender: "eu", isMine: true, startsRun: true, status: "sending", timestamp: at(11, 2),
      msgType: "image", localPicture: true, body: "IMG_2041.JPG" },
    { messageId: 302, sender: "ana", senderName: "Ana Souza", startsRun: true, timestamp: at(11, 3),
      msgType: "file", fileName: "contrato-assinado.pdf", fileMime: "application/pdf", fileSize: 1572864 },
    { messageId: 303, sender: "eu", isMine: true, startsRun: true, status: "read", timestamp: at(11, 4),
      msgType: "file", fileName: "planilha.xlsx", fileMime: "application/vnd.ms-excel", fileSize: 48213,
      caption: "Números de junho" },
    { messageId: 304, sender: "relatorios", senderName: "Relatórios", startsRun: true, timestamp: at(11, 5),
      msgType: "html", body: "<h1>Vendas</h1>", caption: "Vendas de junho" },
    { messageId: 305, sender: "loja", senderName: "Loja", startsRun: true, timestamp: at(11, 6),
      body: "Deseja confirmar o pedido #4521?",
      integrationPayload: { "buttons": [
          { "id": "sim", "label": "Confirmar" },
          { "id": "nao", "label": "Cancelar pedido" },
          { "url": "https://loja.example/pedido/4521", "label": "Ver pedido" } ] } }
]
