/*
 * Drives DesktopImagePicker and QuickFilePicker from the caller's side. The first two tests put
 * recording fakes behind DesktopImagePicker and check where a request is sent: camera sources to
 * the camera picker, gallery sources to the file picker. The others use the real QuickFilePicker,
 * first its static name filters, then a dialog over a real QML window. There the pick is started,
 * the dialog is found and answered from outside, and the task is awaited last, since nobody would
 * answer the dialog while the test waits.
 */
#include "platform/media/desktop_image_picker.h"
#include "platform/media/quick_file_picker.h"
#include "support/harness/await_task.h"
#include "support/harness/test_main.h"
#include "support/platform/fake_camera_picker.h"
#include "support/platform/fake_file_picker.h"

#include <QFile>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

class TestMediaPickers : public QObject {
    Q_OBJECT
private slots:
    // The camera is the camera page's, with the photo's quality; no file dialog opens.
    void cameraRequestsGoToTheCameraPage()
    {
        auto files = std::make_shared<FakeFilePicker>();
        // The file picker has an answer ready as well, so a request sent to it by mistake would
        // still succeed; the empty request list below is what rules that out.
        files->answer = {PickedFile{QStringLiteral("/x/a.jpg"), QStringLiteral("a.jpg"), 3}};
        auto camera = std::make_shared<FakeCameraPicker>();
        const PickedFile taken{QStringLiteral("/tmp/camera_1.jpg"), QStringLiteral("camera_1.jpg"), 42};
        camera->answer = taken;
        DesktopImagePicker picker(files, camera);
        QCOMPARE(awaitTask(picker.pickImage(ImageSource::camera, 85)), std::optional<PickedFile>(taken));
        QVERIFY(awaitTask(picker.pickVideo(ImageSource::camera)));
        QVERIFY(files->requests.isEmpty());
        QCOMPARE(camera->requests.size(), 2);
        QCOMPARE(camera->requests[0].mode, CameraCaptureMode::photo);
        QCOMPARE(camera->requests[0].imageQuality, 85);
        QCOMPARE(camera->requests[1].mode, CameraCaptureMode::video);

        picker.closeCamera();
        QCOMPARE(camera->closings, 1);
    }

    void galleryRequestsOpenTheFileDialogForOneFile()
    {
        auto files = std::make_shared<FakeFilePicker>();
        auto camera = std::make_shared<FakeCameraPicker>();
        DesktopImagePicker picker(files, camera);
        // No answer has been set on the fake yet, so the pick comes back empty. Its request is
        // recorded all the same, which is why two requests are counted below.
        QVERIFY(!awaitTask(picker.pickImage(ImageSource::gallery, 90))); // cancelled

        const PickedFile chosen{QStringLiteral("/x/b.mp4"), QStringLiteral("b.mp4"), 10};
        files->answer = {chosen};
        QCOMPARE(awaitTask(picker.pickVideo(ImageSource::gallery)), std::optional<PickedFile>(chosen));

        QCOMPARE(files->requests.size(), 2);
        QCOMPARE(files->requests[0].filter, FileTypeFilter::images);
        QCOMPARE(files->requests[1].filter, FileTypeFilter::videos);
        QVERIFY(!files->requests[0].allowMultiple && !files->requests[1].allowMultiple);
        QVERIFY(camera->requests.isEmpty());
    }

    void nameFilters()
    {
        QVERIFY(QuickFilePicker::nameFiltersFor(FileTypeFilter::any).isEmpty());
        // Joined into one string so that a pattern is found in whichever filter entry holds it.
        // The search is case sensitive, so "*.JPG" has to be listed beside "*.jpg".
        const QString images = QuickFilePicker::nameFiltersFor(FileTypeFilter::images).join(QLatin1Char(' '));
        for (const char* pattern : {"*.jpg", "*.JPG", "*.png", "*.heic", "*.webp"})
            QVERIFY2(images.contains(QLatin1String(pattern)), pattern);
        QVERIFY(!images.contains(QLatin1String("*.mp4")));
        const QString videos = QuickFilePicker::nameFiltersFor(FileTypeFilter::videos).join(QLatin1Char(' '));
        for (const char* pattern : {"*.mp4", "*.MOV", "*.webm"})
            QVERIFY2(videos.contains(QLatin1String(pattern)), pattern);
    }

    // Without a window to show the dialog over, the picker answers at once.
    void withoutAWindowNothingIsPicked()
    {
        // The one window this class opens belongs to an engine local to its own test, so none is
        // left over here.
        QuickFilePicker picker;
        QCOMPARE(awaitTask(picker.pickFiles(FileTypeFilter::any, false)), QList<PickedFile>());
    }

    void theDialogOverTheWindowAnswersTheChosenFile_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::newRow("chosen") << true;
        QTest::newRow("cancelled") << false;
    }
    void theDialogOverTheWindowAnswersTheChosenFile()
    {
        QFETCH(bool, accept);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("photo.png"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("png");
        file.close();

        QQmlApplicationEngine engine;
        engine.loadData("import QtQuick\nWindow { visible: true; width: 640; height: 480 }");
        auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().value(0));
        // The cast gives null when the QML did not load or its root is not a window.
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window));

        QuickFilePicker picker;
        // The task is kept, not awaited: the dialog is looked up on the next line, so pickFiles
        // must have created it by the time it returns.
        auto picking = picker.pickFiles(FileTypeFilter::images, false);
        QObject* dialog = window->findChild<QObject*>(QStringLiteral("filePickerDialog"));
        QVERIFY(dialog);
        QCOMPARE(dialog->property("nameFilters").toStringList(), QuickFilePicker::nameFiltersFor(FileTypeFilter::images));
        // One file was asked for (allowMultiple is false), and 0 is the dialog's mode for opening
        // a single file.
        QCOMPARE(dialog->property("fileMode").toInt(), 0);
        if (accept) {
            // Choose the file in Qt's own dialog, drawn in the window (no desktop dialog
            // under the offscreen platform), and press its accept button.
            QObject* drawn = nullptr;
            // The dialog's class is private to Qt, so it is recognised by its class name instead
            // of a cast.
            for (QObject* o : window->findChildren<QObject*>()) {
                if (o->inherits("QQuickFileDialogImpl"))
                    drawn = o;
            }
            QVERIFY(drawn);
            drawn->setProperty("currentFolder", QUrl::fromLocalFile(folder.path()));
            drawn->setProperty("selectedFile", QUrl::fromLocalFile(path));
            QMetaObject::invokeMethod(drawn, "accept");
        } else {
            QMetaObject::invokeMethod(dialog, "reject");
        }
        const QList<PickedFile> files = awaitTask(std::move(picking));
        // The last field is expected to be -1 although three bytes were written to the file. A
        // cancelled dialog gives an empty list, not an error.
        if (accept)
            QCOMPARE(files, QList<PickedFile>({PickedFile{path, QStringLiteral("photo.png"), -1}}));
        else
            QVERIFY(files.isEmpty());
    }
};

// The moc output is included after this because the Q_OBJECT class is defined in a .cpp file.
KOVA_TEST_MAIN(TestMediaPickers)
#include "tst_media_pickers.moc"
