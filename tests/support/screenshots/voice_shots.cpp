// Voice messages: the bubble at rest, playing and downloading, the mini player of the shell
// and the recording bar, with the idle wave and with levels.

#include "shot_registry.h"

#include "data/http/sessionless_api_client_provider.h"
#include "data/media/media_downloader.h"
#include "data/media/providers.h"
#include "shared/audio/audio_playback_service_provider.h"
#include "support/fake_server/fake_chat_server.h"
#include "support/fake_server/server_test_rig.h"
#include "support/harness/await_task.h"
#include "support/harness/qml_harness.h"
#include "support/platform/fake_connectivity_source.h"
#include "support/platform/fake_player_de_audio.h"

#include <QDir>
#include <QFile>

namespace {

// What the gallery needs while it is shown: the fake server for downloads and the fake
// player behind the one playback service.
struct VoiceGalleryWorld {
    ServerTestRig rig;
    FakePlayerDeAudio::Script script;
    QPointer<FakePlayerDeAudio> player;
};

void voiceGalleryCachedFile(const VoiceGalleryWorld& world, qint64 id)
{
    const QString folder = QDir(world.rig.folders->applicationSupport())
                               .filePath(MediaDownloader::kMediaFolder + QStringLiteral("/voice"));
    QDir().mkpath(folder);
    QFile file(QDir(folder).filePath(QStringLiteral("aud_%1.m4a").arg(id)));
    if (file.open(QIODevice::WriteOnly))
        file.write(QByteArray(2048, 'a'));
}

std::shared_ptr<void> prepareVoiceGallery(QmlHarness& harness)
{
    auto world = std::make_shared<VoiceGalleryWorld>();
    ProviderContainer& container = harness.container;
    const std::shared_ptr<ApiClient> api = world->rig.container->read(sessionlessApiClientProvider);
    container.overrideWithValue(sessionlessApiClientProvider, api);
    container.overrideWithValue(mediaDownloaderProvider, std::make_shared<MediaDownloader>(
                                                             api, std::make_shared<FakeConnectivitySource>(),
                                                             world->rig.folders));
    container.overrideWithValue(audioPlayerFactoryProvider,
                                std::make_shared<AudioPlayerFactory>(AudioPlayerFactory{[raw = world.get()] {
                                    auto player = std::make_unique<FakePlayerDeAudio>(&raw->script);
                                    raw->player = player.get();
                                    return std::unique_ptr<PlayerDeAudio>(std::move(player));
                                }}));
    // Messages 41 and 42 are on this device; 43 is still on its way (the server holds it).
    voiceGalleryCachedFile(*world, 41);
    voiceGalleryCachedFile(*world, 42);
    FakeChatServer::Fault hold;
    hold.hang = true;
    world->rig.server->injectFault(QStringLiteral("/api/serve_audio.php"), hold);

    // Message 42 plays, 4 s into 9 s.
    const std::shared_ptr<AudioPlaybackService> service = container.read(audioPlaybackServiceProvider);
    PedidoDeAudio request;
    request.messageId = 42;
    request.conversationId = 7;
    request.filePath = QDir(world->rig.folders->applicationSupport())
                           .filePath(MediaDownloader::kMediaFolder + QStringLiteral("/voice/aud_42.m4a"));
    request.label = QStringLiteral("Você");
    request.title = QStringLiteral("Equipe de vendas");
    request.audioDuration = 9;
    awaitTask(service->tocar(request));
    if (world->player) {
        world->player->know(9000);
        world->player->move(4000);
    }
    return world;
}

const PreparedGalleryRegistrar voiceGallery({QStringLiteral("VoiceGallery"), prepareVoiceGallery});

} // namespace
