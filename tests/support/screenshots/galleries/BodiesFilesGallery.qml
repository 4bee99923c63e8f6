import QtQuick
import Kova

// File bodies, for review: PDF, HTML file with a caption, a long name shaped like HTML, a
// program (saved, never launched), a video (no server here: the dark poster) and a file not
// yet on the server (no actions).
Rectangle {
    color: AppTheme.background

    Flow {
        x: 16
        y: 16
        width: parent.width - 32
        spacing: 8

        BodySample { body.msgType: "file"; body.messageId: 5; body.fileName: "Nota fiscal março.pdf"; body.fileMime: "application/pdf"; body.fileSize: 184320 }
        BodySample { own: true; body.msgType: "file"; body.messageId: 6; body.fileName: "relatorio_vendas.html"; body.fileMime: "text/html"; body.fileSize: 5321; body.caption: "Relatório do mês |gid:3" }
        BodySample { body.msgType: "file"; body.messageId: 7; body.fileName: "<b>planilha</b> com nome muito comprido de verdade para cortar.xlsx"; body.fileMime: "application/vnd.ms-excel"; body.fileSize: 1048576 }
        BodySample { own: true; body.msgType: "file"; body.messageId: 8; body.fileName: "instalar.exe"; body.fileMime: "application/x-msdownload"; body.fileSize: 734003 }
        BodySample { body.msgType: "file"; body.messageId: 9; body.fileName: "reuniao.mp4"; body.fileMime: "video/mp4"; body.fileSize: 15728640 }
        BodySample { own: true; body.msgType: "file"; body.messageId: -10; body.fileName: "contrato.pdf"; body.fileMime: "application/pdf"; body.fileSize: 500 }
    }
}
