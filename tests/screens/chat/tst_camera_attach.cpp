#include "platform/camera/camera_capture.h"
#include "platform/camera/quick_camera_picker.h"
#include "platform/media/desktop_image_picker.h"
#include "screens/chat/controller/chat_controller_provider.h"
#include "support/harness/qml_harness.h"
#include "support/harness/test_main.h"
#include "support/platform/fake_camera_session.h"
#include "support/platform/fake_file_picker.h"

#include "chat_controller_rig.h"

#include <QDir>
#include <QLoggingCategory>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>

namespace {

constexpr int kCameraPageWaitMs = 15000;

// The chat's attachments on screen, over a conversation whose camera is the camera page with
// a camera the test drives; sends reach the fake chat server.
struct CameraAttachRig {
    ChatControllerRig chat;
    QmlHarness harness;
    std::shared_ptr<FakeCameraSession::State> camera = std::make_shared<FakeCameraSession::State>();
    QPointer<FakeCameraSession> session;
    std::optional<QString> startFailure;
    std::shared_ptr<ChatController> controller;
    QQuickItem* root = nullptr;
    /// Whether the camera had been released when the page went: read as the page is
    /// destroyed, while its capture (and so the session) still lives.
    bool releasedBeforePageWent = false;
    QObject pageWatch;

    CameraAttachRig()
    {
        auto picker = std::make_shared<QuickCameraPicker>(
            [this] {
                auto opened = std::make_unique<FakeCameraSession>(camera);
                opened->startFailure = startFailure;
                session = opened.get();
                return opened;
            },
            chat.rig.folders, chat.rig.clock);
        auto files = std::make_shared<FakeFilePicker>();
        controller = chat.controllerWithPickers(std::make_shared<DesktopImagePicker>(files, picker), files);
        harness.container.overrideWithValue(chatControllerProvider(ChatControllerRig::kGroup), controller);
        chat.setOnline(true);
        root = harness.load(QStringLiteral("screens/chat/attach/ChatAttachments.qml"),
                            {{"conversationId", ChatControllerRig::kGroup}}, {900, 700});
    }
    ~CameraAttachRig()
    {
        // the screen goes first, as it does before its controller
        harness.view()->setSource({});
        controller->dispose();
    }

    /// An item anywhere in the window: the sheets and the camera page sit over the screen.
    QQuickItem* find(const QString& name) const { return QmlHarness::findUnder(harness.view()->contentItem(), name); }
    bool shows(const QString& name) const
    {
        QQuickItem* item = find(name);
        return item && item->isVisible();
    }
    bool click(const QString& name) const
    {
        return QmlHarness::clickWhenInside(harness.view(), [this, name] { return find(name); }, kCameraPageWaitMs);
    }
    /// Opens the attach menu and picks its row (1 is the photo, 2 the video), until the
    /// camera page is there.
    bool openCamera(int row)
    {
        QMetaObject::invokeMethod(root, "showAttachMenu");
        QObject* menu = harness.findObject(QStringLiteral("attachMenu"));
        // clicked once it has slid into place; the page is used once the menu has gone
        if (!menu || !QTest::qWaitFor([menu] { return menu->property("opened").toBool(); }, kCameraPageWaitMs)
            || !click(QStringLiteral("attachMenuEntry%1").arg(row))
            || !QTest::qWaitFor([menu] { return !menu->property("visible").toBool(); }, kCameraPageWaitMs)
            || !QTest::qWaitFor([this] { return find(QStringLiteral("cameraCapturePage")); }, kCameraPageWaitMs))
            return false;
        releasedBeforePageWent = false;
        QObject::connect(find(QStringLiteral("cameraCapturePage")), &QObject::destroyed, &pageWatch,
                         [this] { releasedBeforePageWent = camera->closed; });
        return true;
    }
    /// The page is open and its camera shows pictures.
    bool cameraShowing()
    {
        if (!QTest::qWaitFor([this] { return session && camera->started && find(QStringLiteral("cameraCapturePage")); },
                             kCameraPageWaitMs))
            return false;
        session->showFirstFrame();
        return QTest::qWaitFor([this] { return shows(QStringLiteral("cameraShutter")) && find(QStringLiteral("cameraShutter"))->isEnabled(); },
                               kCameraPageWaitMs);
    }
    CameraCapture* capture() const
    {
        QQuickItem* page = find(QStringLiteral("cameraCapturePage"));
        return page ? page->property("capture").value<CameraCapture*>() : nullptr;
    }
    QString shutterLabel() const
    {
        QQuickItem* shutter = find(QStringLiteral("cameraShutter"));
        return shutter ? shutter->property("text").toString() : QString();
    }
    QList<QJsonObject> sent() const { return chat.rig.server->state().messages.messages; }
    QStringList leftInTemporary() const
    {
        return QDir(chat.rig.folders->temporary()).entryList(QDir::Files);
    }
};

} // namespace

// The camera rows of the attach menu on screen: the page opens over the window, its shutter
// takes a photo or records a video that goes through the preview sheet to the server like a
// gallery pick, and every other way off the page sends nothing, leaves no file and releases
// the camera.
class TestCameraAttach : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QLoggingCategory::setFilterRules("qt.httpserver.warning=false"); }

    void aPhotoGoesThroughThePreviewToTheServer()
    {
        CameraAttachRig h;
        QVERIFY(h.root);
        QVERIFY(h.openCamera(1));
        QVERIFY(h.cameraShowing());
        QCOMPARE(h.shutterLabel(), QStringLiteral("Tirar foto"));
        QVERIFY(!h.camera->viewfinders.isEmpty()); // the viewfinder shows the camera

        QVERIFY(h.click(QStringLiteral("cameraShutter")));
        QTRY_VERIFY_WITH_TIMEOUT(!h.find(QStringLiteral("cameraCapturePage")), kCameraPageWaitMs);
        QVERIFY(h.releasedBeforePageWent);
        QTRY_VERIFY_WITH_TIMEOUT(h.shows(QStringLiteral("pastePreviewImage")), kCameraPageWaitMs);
        h.harness.type(h.find(QStringLiteral("pastePreviewCaption")), QStringLiteral("praia"));
        QVERIFY(h.click(QStringLiteral("pastePreviewSend")));

        QTRY_COMPARE_WITH_TIMEOUT(h.sent().size(), 1, kCameraPageWaitMs);
        const QJsonObject message = h.sent().first();
        QCOMPARE(message.value("msg_type").toString(), QStringLiteral("image"));
        QCOMPARE(message.value("caption").toString(), QStringLiteral("praia"));
        const QByteArray stored = h.chat.rig.server->state().messages.filesById.value(message.value("id").toInteger()).bytes;
        QVERIFY2(stored.startsWith("\xff\xd8\xff"), stored.left(8).toHex().constData()); // a JPEG
        QCOMPARE(QImage::fromData(stored).size(), QSize(64, 48)); // the camera's picture

        // the next photo's sheet starts from the (empty) draft, not from the last caption
        QVERIFY(h.openCamera(1));
        QVERIFY(h.cameraShowing());
        QVERIFY(h.click(QStringLiteral("cameraShutter")));
        QTRY_VERIFY_WITH_TIMEOUT(h.shows(QStringLiteral("pastePreviewImage")), kCameraPageWaitMs);
        QCOMPARE(h.find(QStringLiteral("pastePreviewCaption"))->property("text").toString(), QString());
    }

    void aVideoIsRecordedAndSentAsAVideo()
    {
        CameraAttachRig h;
        QVERIFY(h.openCamera(2));
        QVERIFY(h.cameraShowing());
        QCOMPARE(h.shutterLabel(), QStringLiteral("Gravar"));
        QVERIFY(!h.shows(QStringLiteral("cameraElapsed")));

        QVERIFY(h.click(QStringLiteral("cameraShutter")));
        QTRY_COMPARE_WITH_TIMEOUT(h.shutterLabel(), QStringLiteral("Parar"), kCameraPageWaitMs);
        QVERIFY(h.shows(QStringLiteral("cameraElapsed")));
        h.chat.rig.clock->advance(std::chrono::seconds(7));
        QTRY_COMPARE(h.find(QStringLiteral("cameraElapsedText"))->property("text").toString(), QStringLiteral("0:07"));
        QVERIFY(h.camera->recordingTo.endsWith(QLatin1String(".mp4")));

        QVERIFY(h.click(QStringLiteral("cameraShutter")));
        QTRY_VERIFY_WITH_TIMEOUT(h.shows(QStringLiteral("pastePreviewFile")), kCameraPageWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(!h.find(QStringLiteral("cameraCapturePage")), kCameraPageWaitMs);
        QVERIFY(h.releasedBeforePageWent);
        QVERIFY(h.click(QStringLiteral("pastePreviewSend")));

        QTRY_COMPARE_WITH_TIMEOUT(h.sent().size(), 1, kCameraPageWaitMs);
        const QJsonObject message = h.sent().first();
        QCOMPARE(message.value("msg_type").toString(), QStringLiteral("file"));
        QCOMPARE(message.value("file_mime").toString(), QStringLiteral("video/mp4"));
        QCOMPARE(h.chat.rig.server->state().messages.filesById.value(message.value("id").toInteger()).bytes,
                 QByteArrayLiteral("fake mp4 bytes"));
    }

    void leavingThePageSendsNothing_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("startFailure"); // the camera's start fails with this text
        QTest::addColumn<QString>("way");          // how the page is left
        QTest::addColumn<QString>("message");      // shown in place of the viewfinder first
        QTest::newRow("cancel") << 1 << "" << "cancel" << "";
        QTest::newRow("escape") << 1 << "" << "escape" << "";
        QTest::newRow("cancel while recording") << 2 << "" << "record, cancel" << "";
        QTest::newRow("no camera") << 1 << "Nenhuma câmera encontrada." << "cancel" << "Nenhuma câmera encontrada.";
        QTest::newRow("a camera that fails to start")
            << 2 << "Não foi possível usar a câmera. Ela pode estar em uso por outro programa." << "escape"
            << "Não foi possível usar a câmera. Ela pode estar em uso por outro programa.";
        QTest::newRow("a camera that stops by itself") << 1 << "" << "break, cancel" << "A câmera parou.";
        QTest::newRow("a camera that stops while recording") << 2 << "" << "record, break, cancel" << "A câmera parou.";
        QTest::newRow("a camera that shows nothing") << 1 << "" << "wait, cancel" << "A câmera não respondeu.";
        QTest::newRow("the conversation's session ends") << 1 << "" << "session end" << "";
        QTest::newRow("the session ends while recording") << 2 << "" << "record, session end" << "";
        QTest::newRow("the chat closes") << 1 << "" << "chat closes" << "";
    }
    void leavingThePageSendsNothing()
    {
        QFETCH(int, row);
        QFETCH(QString, startFailure);
        QFETCH(QString, way);
        QFETCH(QString, message);
        CameraAttachRig h;
        if (!startFailure.isEmpty())
            h.startFailure = startFailure;
        QSignalSpy preview(h.root->findChild<QObject*>(QStringLiteral("attachFlow")), SIGNAL(previewRequested()));
        QVERIFY(h.openCamera(row));
        if (startFailure.isEmpty() && !way.startsWith(u"wait"))
            QVERIFY(h.cameraShowing());

        if (way.startsWith(u"record")) {
            QVERIFY(h.click(QStringLiteral("cameraShutter")));
            QTRY_COMPARE_WITH_TIMEOUT(h.shutterLabel(), QStringLiteral("Parar"), kCameraPageWaitMs);
            QCOMPARE(h.leftInTemporary().size(), 1); // the video being recorded
        }
        if (way.contains(u"break")) {
            h.session->breakDown(QStringLiteral("A câmera parou."));
        } else if (way.startsWith(u"wait")) {
            QTRY_VERIFY(h.camera->started);
            h.chat.rig.clock->advance(CameraCapture::kFirstFrameTimeout);
        }
        if (!message.isEmpty()) {
            QTRY_VERIFY_WITH_TIMEOUT(h.shows(QStringLiteral("cameraMessage")), kCameraPageWaitMs);
            QCOMPARE(h.find(QStringLiteral("cameraMessage"))->property("text").toString(), message);
            QVERIFY(!h.shows(QStringLiteral("cameraShutter")));
            QVERIFY(h.camera->closed); // released as the page tells why
            QCOMPARE(h.leftInTemporary(), QStringList());
        }
        if (way.endsWith(u"cancel"))
            QVERIFY(h.click(QStringLiteral("cameraCancel")));
        else if (way.endsWith(u"escape"))
            QTest::keyClick(h.harness.view(), Qt::Key_Escape);
        else if (way.endsWith(u"session end"))
            h.controller->dispose(); // what the end of its session does to the conversation's controller
        else if (way.endsWith(u"chat closes"))
            h.harness.view()->setSource(QUrl()); // the screen and its attach flow go

        QTRY_VERIFY_WITH_TIMEOUT(!h.find(QStringLiteral("cameraCapturePage")), kCameraPageWaitMs);
        QVERIFY(h.releasedBeforePageWent);
        QCOMPARE(preview.size(), 0);
        QCOMPARE(h.leftInTemporary(), QStringList());
        QCOMPARE(h.sent().size(), 0);
    }
};

KOVA_TEST_MAIN(TestCameraAttach)
#include "tst_camera_attach.moc"
