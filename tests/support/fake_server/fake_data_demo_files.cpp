/*
 * Produces one voice recording and one PDF in memory and attaches them to the demo messages that
 * announce such a file but have no bytes yet. It reads the message list and fills `filesById`
 * under the same ids, so the messages must be in the state before seeding runs. The size, and for
 * audio the duration, are written back into each message so that they agree with the stored bytes.
 */
#include "support/fake_server/fake_data_demo.h"

#include "support/fake_server/fake_server_state.h"
#include "support/harness/encoded_audio_files.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace {

constexpr int kVoiceMs = 6000;

// A voice message: a tone of kVoiceMs made with GStreamer's encoder; empty without one.
QByteArray demoVoiceRecording()
{
    const QString folder =
        QDir(QStandardPaths::writableLocation(QStandardPaths::TempLocation)).filePath(QStringLiteral("kova-demo-voice"));
    QDir().mkpath(folder);
    const EncodedAudio voice = EncodedAudioFiles::m4a(folder, QStringLiteral("voz.m4a"), kVoiceMs);
    QFile file(voice.path);
    if (!voice.ok() || !file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

} // namespace

// A one-page budget, for the PDF viewer: written out by hand with the standard Helvetica
// (this server runs without a GUI, so without a font database for a PDF writer).
QByteArray demoBudgetPdf()
{
    // `\347` is the byte of "ç" in WinAnsiEncoding, which the font object declares; UTF-8 text
    // would show two wrong characters here.
    QByteArray content = "BT /F1 22 Tf 56 770 Td (Or\347amento 2026) Tj ET\n"
                         "BT /F1 12 Tf 56 730 Td 16 TL (Servidores: R$ 18.400) Tj T* (Licen\347as: R$ 6.250) Tj T* "
                         "(Treinamento: R$ 4.900) Tj T* (Total: R$ 29.550) Tj ET\n";
    // Position in this list fixes the object number: the first entry becomes object 1, the fourth
    // is the font that the page refers to as `4 0 R`. Reordering entries means changing those
    // references.
    const QList<QByteArray> objects{
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F1 4 0 R >> >> /Contents 5 0 R >>",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
        "<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content + "endstream",
    };
    QByteArray pdf = "%PDF-1.4\n";
    QList<qsizetype> offsets;
    for (qsizetype i = 0; i < objects.size(); ++i) {
        // The cross-reference table needs the byte where each object starts; the header takes 9
        // bytes, so the first offset is 9.
        offsets << pdf.size();
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects.at(i) + "\nendobj\n";
    }
    const qsizetype xref = pdf.size();
    // Five objects give a count of 6, because entry 0 is the head of the free list.
    pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    // Each entry must be exactly 20 bytes: ten padded digits plus the ten bytes of the suffix,
    // including the space before the newline.
    for (qsizetype offset : offsets)
        pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n"
           + QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

void seedDemoFiles(FakeServerState& state)
{
    const QByteArray voice = demoVoiceRecording();
    const QByteArray pdf = demoBudgetPdf();
    FakeMessagesState& messages = state.messages;
    for (QJsonObject& message : messages.messages) {
        const qint64 id = message.value(QStringLiteral("id")).toInteger();
        // A message that already has a file keeps it.
        if (messages.filesById.contains(id))
            continue;
        const QString type = message.value(QStringLiteral("msg_type")).toString();
        const QString mime = message.value(QStringLiteral("file_mime")).toString();
        // Without a recording an audio message is left as it was, with no file and no new
        // duration.
        if (type == QStringLiteral("audio") && !voice.isEmpty()) {
            messages.filesById.insert(id, FakeStoredFile{voice, mime.toUtf8()});
            message.insert(QStringLiteral("audio_duration"), kVoiceMs / 1000);
            message.insert(QStringLiteral("file_size"), voice.size());
        } else if (type == QStringLiteral("file") && mime == QStringLiteral("application/pdf")) {
            messages.filesById.insert(id, FakeStoredFile{pdf, "application/pdf"});
            message.insert(QStringLiteral("file_size"), pdf.size());
        }
    }
}
