/*
 * Drives the attach flow from a pick or a paste, through the preview, to the message row it leaves
 * in the cache. The static rules (menu entries, captions, titles, size texts) are checked from
 * tables without a rig. The other tests go through AttachRig, whose controller hands picked or
 * pasted media to the flow; the flow holds it as pending until confirm() or cancel(). The rig is
 * offline, so a confirmed message can be read from the cache as a row.
 */
#include "features/chat/data/media_upload_service.h"
#include "screens/chat/attach/attach_flow.h"
#include "support/harness/test_main.h"
#include "support/platform/fake_audio_recorder.h"
#include "support/platform/fake_file_picker.h"
#include "support/platform/fake_image_picker.h"

#include "chat_controller_rig.h"

#include <QLoggingCategory>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The rig's conversation with a media service whose pickers a test answers.
struct AttachRig {
    // Declared first so that it is destroyed last: the controller below works on this rig's
    // repository.
    ChatControllerRig chat;
    std::shared_ptr<FakeImagePicker> picker = std::make_shared<FakeImagePicker>();
    std::shared_ptr<FakeFilePicker> files = std::make_shared<FakeFilePicker>();
    // A second controller of the same group, apart from chat.controller, because the pickers have
    // to be given when the media service is made.
    std::shared_ptr<ChatController> controller;
    AttachFlow flow;

    AttachRig()
    {
        controller = chat.controllerWithPickers(picker, files);
        flow.setController(controller);
        chat.setOnline(false); // sends stay in the outbox, where the test reads them
    }
    // The flow lets go of the controller while both are still whole, before the members are
    // destroyed.
    ~AttachRig() { flow.setController(nullptr); }
};

// Writes a real file, since the flow is given a path. If the file cannot be opened the path is
// returned all the same, and the test that uses it fails later on.
QString attachTestFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
    return path;
}

} // namespace

// The paste-and-attach flow between the composer and the controller: what each entry of
// the attach menu picks and how it is sent, what the preview shows, and which caption
// goes out (an empty one hands the draft on).
class TestAttachFlow : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QLoggingCategory::setFilterRules("qt.httpserver.warning=false"); }

    // The rows follow the order of the menu, because attach() takes the same index. Videos are the
    // entries where the two kinds differ: they are shown as a file but sent as a video.
    void menu_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("label");
        QTest::addColumn<MediaKind>("shownAs");
        QTest::addColumn<AttachFlow::SendAs>("sendAs");
        QTest::newRow("gallery") << 0 << "Galeria" << MediaKind::image << AttachFlow::SendAs::image;
        QTest::newRow("camera photo") << 1 << "Câmera (foto)" << MediaKind::image << AttachFlow::SendAs::image;
        QTest::newRow("record video") << 2 << "Gravar vídeo" << MediaKind::file << AttachFlow::SendAs::video;
        QTest::newRow("gallery video") << 3 << "Vídeo (galeria)" << MediaKind::file << AttachFlow::SendAs::video;
        QTest::newRow("document") << 4 << "Documento" << MediaKind::file << AttachFlow::SendAs::file;
    }
    void menu()
    {
        QFETCH(int, index);
        QFETCH(QString, label);
        QFETCH(MediaKind, shownAs);
        QFETCH(AttachFlow::SendAs, sendAs);
        // Checked before at(), so that a shorter menu fails here and does not read past its end.
        QCOMPARE(AttachFlow::entries().size(), 5);
        const AttachFlow::MenuEntry& entry = AttachFlow::entries().at(index);
        QCOMPARE(entry.label, label);
        QCOMPARE(entry.shownAs, shownAs);
        QCOMPARE(entry.sendAs, sendAs);
    }

    // A caption with nothing but white space counts as none, which is different from sending an
    // empty caption: the optional stays unset.
    void decisions_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QVariant>("sent"); // invalid: no caption, the draft is used
        QTest::newRow("empty") << "" << QVariant();
        QTest::newRow("only spaces") << "  \n " << QVariant();
        QTest::newRow("trimmed") << "  praia \n" << QVariant(QStringLiteral("praia"));
    }
    void decisions()
    {
        QFETCH(QString, caption);
        QFETCH(QVariant, sent);
        const std::optional<QString> out = AttachFlow::captionToSend(caption);
        QCOMPARE(out.has_value(), sent.isValid());
        if (out)
            QCOMPARE(*out, sent.toString());
        // From here on nothing depends on the row; these fixed answers for the two media kinds are
        // simply checked again with each one.
        QCOMPARE(AttachFlow::sendAsForPaste(MediaKind::image), AttachFlow::SendAs::image);
        QCOMPARE(AttachFlow::sendAsForPaste(MediaKind::file), AttachFlow::SendAs::file);
        QCOMPARE(AttachFlow::titleFor(MediaKind::image), QStringLiteral("Enviar imagem"));
        QCOMPARE(AttachFlow::titleFor(MediaKind::file), QStringLiteral("Enviar arquivo"));
    }

    // The unit changes at each power of 1024, and units above bytes carry one decimal: 1023 stays
    // "1023 B", 1024 becomes "1.0 KB", and 1536 / 1024 gives "1.5 KB". Zero and negative sizes
    // give no text. GB is the last unit, so 2048 GB is not turned into a larger one.
    void sizeTexts_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("empty file") << qint64(0) << "";
        QTest::newRow("negative") << qint64(-3) << "";
        QTest::newRow("512 B") << qint64(512) << "512 B";
        QTest::newRow("1023 B") << qint64(1023) << "1023 B";
        QTest::newRow("1 KB") << qint64(1024) << "1.0 KB";
        QTest::newRow("1.5 KB") << qint64(1536) << "1.5 KB";
        QTest::newRow("10 MiB") << qint64(10) * 1024 * 1024 << "10.0 MB";
        QTest::newRow("beyond 1024 GB stays in GB") << qint64(2048) * 1024 * 1024 * 1024 << "2048.0 GB";
    }
    void sizeTexts()
    {
        QFETCH(qint64, bytes);
        QFETCH(QString, text);
        QCOMPARE(AttachFlow::sizeText(bytes), text);
    }

    // Trimming happens on sending, not when the sheet opens: the draft "  olá  " is offered with
    // its spaces and leaves as "olá". A cleared caption falls back to the draft, so the message
    // has no caption only when both are empty.
    void pastedMediaCaption_data()
    {
        QTest::addColumn<QString>("draft");
        QTest::addColumn<bool>("keepCaption"); // confirm with the caption the sheet opened with
        QTest::addColumn<QString>("typed");    // else this caption
        QTest::addColumn<QVariant>("caption"); // what the message carries; invalid: none
        QTest::newRow("draft confirmed untouched") << "  olá  " << true << "" << QVariant(QStringLiteral("olá"));
        QTest::newRow("caption cleared: the draft goes") << "olá" << false << "" << QVariant(QStringLiteral("olá"));
        QTest::newRow("other caption, trimmed") << "olá" << false << "  praia " << QVariant(QStringLiteral("praia"));
        QTest::newRow("no draft, no caption") << "" << false << "" << QVariant();
    }
    void pastedMediaCaption()
    {
        QFETCH(QString, draft);
        QFETCH(bool, keepCaption);
        QFETCH(QString, typed);
        QFETCH(QVariant, caption);
        AttachRig h;
        QTemporaryDir dir;
        // Eight signature bytes and four digits make the 12 bytes given as the size below.
        const QString path = attachTestFile(dir, QStringLiteral("colada.png"), QByteArray("\x89PNG\r\n\x1a\n1234"));
        // The draft has to be set before the paste, because the sheet takes its first caption from
        // it.
        h.controller->updateDraft(draft);
        QSignalSpy preview(&h.flow, &AttachFlow::previewRequested);

        h.controller->receivePastedMedia({{path, QStringLiteral("colada.png"), QStringLiteral("image/png"), 12}, MediaKind::image});
        // Compared without waiting: a paste asks for the preview within the call itself, unlike a
        // pick from the menu.
        QCOMPARE(preview.size(), 1);
        QVERIFY(h.flow.pendingIsImage());
        QCOMPARE(h.flow.sheetTitle(), QStringLiteral("Enviar imagem"));
        QCOMPARE(h.flow.initialCaption(), draft);

        h.flow.confirm(keepCaption ? h.flow.initialCaption() : typed);
        QVERIFY(!h.flow.hasPending());
        // The pending media is gone as soon as confirm() returns, but the row is written later, so
        // this has to wait for it.
        QTRY_COMPARE(h.chat.rows().size(), 1);
        const MessageCacheRow row = h.chat.rows().first();
        QCOMPARE(row.msgType, QStringLiteral("image"));
        // A missing caption and an empty one count as the same here, since both show nothing.
        QCOMPARE(row.caption.has_value() && !row.caption->isEmpty(), caption.isValid());
        if (caption.isValid())
            QCOMPARE(*row.caption, caption.toString());
        QCOMPARE(h.controller->state().draft, QString()); // the composer is emptied
    }

    void aGalleryVideoIsPreviewedAsAFileAndSentAsAVideo()
    {
        AttachRig h;
        QTemporaryDir dir;
        // 3000 bytes are 2.93 KB, which the preview shows as "2.9 KB".
        const QString path = attachTestFile(dir, QStringLiteral("ferias.mp4"), QByteArray(3000, 'v'));
        h.picker->answer = PickedFile{path, QStringLiteral("ferias.mp4"), 3000};
        QSignalSpy preview(&h.flow, &AttachFlow::previewRequested);
        // Index 3 is the gallery video entry of the menu table.
        h.flow.attach(3);
        // The picker's answer comes back through the event loop, so the preview is waited for.
        QTRY_COMPARE(preview.size(), 1);
        QVERIFY(!h.flow.pendingIsImage());
        QCOMPARE(h.flow.sheetTitle(), QStringLiteral("Enviar arquivo"));
        QCOMPARE(h.flow.pendingName(), QStringLiteral("ferias.mp4"));
        QCOMPARE(h.flow.pendingSize(), QStringLiteral("2.9 KB"));
        // With neither a caption nor a draft the media still goes out; text is not a condition for
        // sending.
        h.flow.confirm(QString());
        QTRY_COMPARE(h.chat.rows().size(), 1);
        // a video travels as a file message of a video type
        QCOMPARE(h.chat.rows().first().msgType, QStringLiteral("file"));
        QCOMPARE(h.chat.rows().first().fileMime, std::optional<QString>(QStringLiteral("video/mp4")));
        // One pick, for a video and from the gallery: the menu entry decides both what is asked
        // for and where from.
        QCOMPARE(h.picker->requests.size(), 1);
        QVERIFY(h.picker->requests.first().video);
        QCOMPARE(h.picker->requests.first().source, ImageSource::gallery);
    }

    void aCancelledPickerOrSheetSendsNothing()
    {
        AttachRig h;
        QSignalSpy preview(&h.flow, &AttachFlow::previewRequested);
        // The fake picker's answer is left unset, which stands for a user who closes the picker.
        h.flow.attach(0); // the picker answers nothing
        // Waiting for the request proves that the picker was really asked; without it the missing
        // preview would prove nothing.
        QTRY_COMPARE(h.picker->requests.size(), 1);
        QCOMPARE(preview.size(), 0);

        QTemporaryDir dir;
        // The content is 8 bytes long, the size given with the paste and shown as "8 B".
        const QString path = attachTestFile(dir, QStringLiteral("a.pdf"), QByteArray("%PDF-1.4"));
        h.controller->receivePastedMedia({{path, QStringLiteral("a.pdf"), QStringLiteral("application/pdf"), 8}, MediaKind::file});
        QCOMPARE(preview.size(), 1);
        QCOMPARE(h.flow.pendingSize(), QStringLiteral("8 B"));
        h.flow.cancel();
        QVERIFY(!h.flow.hasPending());
        // A confirm that comes after the cancel finds nothing pending, so its caption must not
        // become a message.
        h.flow.confirm(QStringLiteral("tarde demais"));
        QVERIFY(h.chat.rows().isEmpty());
    }
};

KOVA_TEST_GUILESS_MAIN(TestAttachFlow)
#include "tst_attach_flow.moc"
