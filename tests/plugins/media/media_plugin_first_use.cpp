// The media plugin is loaded by the first use, never by the start: the program started as
// the host starts it shows its sign-in screen without the plugin or Qt Multimedia in the
// process, and the first voice message played through the application's player loads both.
//
// A program of its own that links the module and nothing of Qt Multimedia (the other test
// programs link it through their shared fakes), so that what the process maps is what the
// module loaded.

#include "app/app_startup.h"
#include "core/plugins/media_engine_plugin.h"
#include "core/providers/provider_container.h"
#include "shared/audio/audio_playback_service.h"
#include "shared/audio/audio_playback_service_provider.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

#include <QCoro/QCoroTask>

#include <memory>

namespace {

// Whether a library whose file name contains `name` is mapped into this process.
bool mapped(const QByteArray& name)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return false;
    const QList<QByteArray> lines = maps.readAll().split('\n');
    for (const QByteArray& line : lines) {
        const qsizetype slash = line.lastIndexOf('/');
        if (slash >= 0 && line.mid(slash + 1).contains(name))
            return true;
    }
    return false;
}

QQuickItem* findShown(QQuickItem* item, const QString& name)
{
    if (!item)
        return nullptr;
    if (item->objectName() == name && item->isVisible())
        return item;
    const QList<QQuickItem*> children = item->childItems();
    for (QQuickItem* child : children)
        if (QQuickItem* found = findShown(child, name))
            return found;
    return nullptr;
}

} // namespace

class MediaPluginFirstUseTest : public QObject {
    Q_OBJECT

    QTemporaryDir home;

private slots:
    void initTestCase()
    {
        QVERIFY(home.isValid());
        qputenv("HOME", home.path().toUtf8());
        qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral("data")).toUtf8());
        qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toUtf8());
        qputenv("XDG_CACHE_HOME", home.filePath(QStringLiteral("cache")).toUtf8());
        // No server answers: the start shows the sign-in screen all the same.
        qputenv("KOVA_SERVER_URL", "http://127.0.0.1:9");
        QQuickStyle::setStyle(QStringLiteral("Material"));
    }

    void signInScreenWithoutThePluginThenTheFirstVoiceMessageLoadsIt()
    {
        QQuickWindow window;
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        const QString assets = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../data"));
        auto startup = std::make_unique<AppStartup>(&window, &engine, assets);
        startup->attachToEngine();
        QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qt/qml/Kova/app/qml/Main.qml")));
        std::unique_ptr<QQuickItem> root(qobject_cast<QQuickItem*>(component.create()));
        QVERIFY2(root, qPrintable(component.errorString()));
        root->setParentItem(window.contentItem());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(startup->start(root.get()));
        root->setSize(window.contentItem()->size());
        QTRY_VERIFY_WITH_TIMEOUT(findShown(window.contentItem(), QStringLiteral("loginScreen")), 20000);

        QVERIFY(!mediaEnginePlugin().isLoaded());
        QVERIFY2(!mapped("kova_media.so"), "the media plugin was loaded by the start");
        QVERIFY2(!mapped("libQt6Multimedia"), "Qt Multimedia was loaded by the start");

        // The first voice message, played as the chat plays it.
        const QString voice = home.filePath(QStringLiteral("voz.wav"));
        QVERIFY(QFile::copy(QStringLiteral(":/qt/qml/Kova/assets/audio/ringback_br.wav"), voice));
        std::shared_ptr<AudioPlaybackService> player = startup->container().read(audioPlaybackServiceProvider);
        PedidoDeAudio request;
        request.messageId = 1;
        request.conversationId = 7;
        request.filePath = voice;
        request.label = QStringLiteral("Ana");
        QCoro::waitFor(player->tocar(request));
        QVERIFY2(!player->state().erro, "the voice message did not play");

        QVERIFY(mediaEnginePlugin().isLoaded());
        QVERIFY(mapped("kova_media.so"));
        QVERIFY(mapped("libQt6Multimedia"));

        QCoro::waitFor(player->parar());
        root.reset();
        startup.reset();
    }
};

int main(int argc, char* argv[])
{
    QGuiApplication app(argc, argv);
    MediaPluginFirstUseTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "media_plugin_first_use.moc"
