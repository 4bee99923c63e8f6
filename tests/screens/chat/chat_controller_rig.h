/*
 * Builds the parts under a chat screen in the order they depend on each other: the server rig, the
 * cache, the repository, then the controller. Messages go from a controller through the one
 * repository into the cache, where rows() reads them back. Connectivity changes sent by
 * setOnline() reach the repository through the network monitor. The constructor returns only after
 * the group is cached and the recovery sweep is over, so a test starts from a settled state. The
 * destructor takes the objects down from the users to what they use.
 */
#pragma once

#include "core/time/server_clock.h"
#include "data/local/app_database.h"
#include "data/local/app_database_provider.h"
#include "data/local/stores/cache_write_maps.h"
#include "data/net/connectivity_network_monitor.h"
#include "data/ws/ws_client_presence.h"
#include "features/chat/data/messages_api.h"
#include "features/chat/data/messages_api_provider.h"
#include "features/chat/data/media_upload_service.h"
#include "features/chat/data/messages_repository.h"
#include "data/session/session_api_client_provider.h"
#include "features/conversations/data/conversations_api.h"
#include "features/conversations/data/conversations_repository.h"
#include "screens/chat/controller/chat_controller.h"
#include "support/fake_server/server_test_rig.h"
#include "support/harness/await_task.h"
#include "support/platform/fake_audio_recorder.h"
#include "support/platform/fake_connectivity_source.h"

#include <QFuture>

// A chat controller over a real messages repository, a real cache file and the fake chat
// server, with the network switched by the test. Conversation `kGroup` is a cached group.
struct ChatControllerRig {
    static constexpr qint64 kGroup = 5;

    // Stays the first data member: the initialisers below read its folders, clock and container,
    // and members are destroyed in reverse order, so it outlives them.
    ServerTestRig rig;
    std::shared_ptr<FakeConnectivitySource> connectivity = std::make_shared<FakeConnectivitySource>();
    std::shared_ptr<ConnectivityNetworkMonitor> monitor = std::make_shared<ConnectivityNetworkMonitor>(connectivity);
    std::shared_ptr<AppDatabase> db = std::shared_ptr<AppDatabase>(abrirBancoDoApp(rig.folders, rig.clock));
    std::shared_ptr<WsClientPresence> events = std::make_shared<WsClientPresence>();
    std::shared_ptr<MessagesRepository> repo;
    std::shared_ptr<ChatController> controller;
    // The conversation list over the same cache and the fake server's sidebar.
    std::shared_ptr<ConversationsRepository> conversations =
        std::make_shared<ConversationsRepository>(std::make_shared<ConversationsApi>(rig.container->read(sessionApiClientProvider)),
                                                  QStringLiteral("eu"), db);

    ChatControllerRig()
    {
        // The group row is written before the repository and the controller exist, so both find
        // conversation 5 in the cache from their first read.
        awaitTask(db->upsertConversation(
            CacheWriteMaps::conversation({{"id", kGroup}, {"type", "group"}, {"title", "Equipa"}, {"updated_at", 1}})));
        MessagesRepository::Options options;
        options.networkMonitor = monitor;
        options.clock = rig.clock;
        options.serverClock = std::make_shared<ServerClock>(rig.clock);
        repo = MessagesRepository::create(rig.container->read(messagesApiProvider), QStringLiteral("eu"), db, events,
                                          options);
        // The sweep is waited for here so that its work cannot mix with a test's own sends.
        // awaitTask is given a coroutine, so the lambda wraps the future in one; the future goes
        // in as a parameter, which the coroutine frame keeps, and nothing is captured from the
        // temporary lambda.
        QFuture<void> sweep = repo->recoverySweep();
        awaitTask([](QFuture<void> done) -> QCoro::Task<> { co_await done; }(sweep));
        ChatController::Services services;
        services.repository = repo;
        controller = std::make_shared<ChatController>(kGroup, std::nullopt, std::move(services));
    }
    ~ChatControllerRig()
    {
        // The controller holds the repository through its services, so it is released before the
        // repository is disposed.
        conversations->dispose();
        controller.reset();
        repo->dispose();
    }

    /// Fetches the server's sidebar into the conversation list and publishes it.
    void refreshConversations()
    {
        // The refresh has to finish first, so that watch() starts with the sidebar already
        // fetched.
        awaitTask(conversations->refresh());
        conversations->watch();
    }
    /// A controller of the group over this rig whose media service picks with these pickers
    /// and records with a fake recorder.
    std::shared_ptr<ChatController> controllerWithPickers(std::shared_ptr<ImagePicker> picker, std::shared_ptr<FilePicker> files)
    {
        // The new controller shares this rig's repository, so what it sends shows up in rows() as
        // well.
        MediaUploadService::Platform platform;
        platform.recorder = std::make_unique<FakeAudioRecorder>();
        platform.picker = std::move(picker);
        platform.files = std::move(files);
        platform.clock = rig.clock;
        platform.folders = rig.folders;
        ChatController::Services services;
        services.repository = repo;
        services.media = std::make_unique<MediaUploadService>(std::move(platform));
        return std::make_shared<ChatController>(kGroup, std::nullopt, std::move(services));
    }
    // The change enters at the connectivity source, so it takes the same path through the monitor
    // as a change reported by the device.
    void setOnline(bool online) { connectivity->sendChange(online ? QStringList{"wifi"} : QStringList{"none"}); }
    qsizetype requests(const QString& path) const { return rig.server->requestsTo(path).size(); }
    // Waits for the read to finish and gives at most 1000 messages of the group.
    QList<MessageCacheRow> rows() { return awaitTask(db->messagesPage(kGroup, 1000)); }
};
