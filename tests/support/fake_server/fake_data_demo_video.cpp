/*
 * Adds one video message from "ana" to "demo", made of three parts under a single message id: the
 * encoded clip, a poster picture and the message itself. The clip is encoded into a temporary
 * folder and read back, while the poster is drawn separately and so does not depend on an encoder.
 */
#include "support/fake_server/fake_data_demo.h"

#include "support/fake_server/fake_server_state.h"
#include "support/harness/encoded_audio_files.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QStandardPaths>

namespace {

// Returns a 16:9 PNG with a filled circle on a gradient; the circle's centre (110, 95) and radius
// 34 keep it well inside the 320 by 180 image.
QByteArray demoVideoPoster()
{
    QImage image(320, 180, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 320, 180);
    gradient.setColorAt(0, QColor(0x1E, 0x3C, 0x72));
    gradient.setColorAt(1, QColor(0x2A, 0xA1, 0x98));
    painter.fillRect(image.rect(), gradient);
    painter.setBrush(QColor(0xF6, 0xC3, 0x44));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QPointF(110, 95), 34, 34);
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

void seedDemoVideos(FakeServerState& state)
{
    const QString folder =
        QDir(QStandardPaths::writableLocation(QStandardPaths::TempLocation)).filePath(QStringLiteral("kova-demo-video"));
    QDir().mkpath(folder);
    const EncodedAudio video = EncodedVideoFiles::webm(folder, QStringLiteral("passeio.webm"), 8000);
    QByteArray bytes;
    // `bytes` stays empty both when encoding fails and when the result cannot be opened; the code
    // below then stores an empty file and a size of 0.
    if (video.ok()) {
        QFile file(video.path);
        if (file.open(QIODevice::ReadOnly))
            bytes = file.readAll();
    }
    FakeMessagesState& messages = state.messages;
    // Taking the id from the shared counter keeps it distinct from messages stored later, and the
    // file, the poster and the message must all use it to be found together.
    const qint64 id = messages.nextMessageId++;
    // Without an encoder the message still shows; playing it then explains the failure.
    messages.filesById.insert(id, FakeStoredFile{bytes, "video/webm"});
    messages.videoThumbsById.insert(id, FakeStoredFile{demoVideoPoster(), "image/png"});
    // The type is "file", so the MIME type is what marks this as a video. The timestamp lies
    // 120,000 ms, two minutes, in the past.
    messages.messages.append(QJsonObject{{QStringLiteral("id"), id},
                                         {QStringLiteral("sender"), QStringLiteral("ana")},
                                         {QStringLiteral("receiver"), QStringLiteral("demo")},
                                         {QStringLiteral("conversation_id"), 0},
                                         {QStringLiteral("ts"), QDateTime::currentMSecsSinceEpoch() - 2 * 60'000},
                                         {QStringLiteral("status"), QStringLiteral("sent")},
                                         {QStringLiteral("msg_type"), QStringLiteral("file")},
                                         {QStringLiteral("file_name"), QStringLiteral("passeio.webm")},
                                         {QStringLiteral("file_mime"), QStringLiteral("video/webm")},
                                         {QStringLiteral("file_size"), bytes.size()},
                                         {QStringLiteral("caption"), QStringLiteral("Olha o passeio de ontem 🚲")}});
}
