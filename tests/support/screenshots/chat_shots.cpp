// The chat screen over the demo histories: a group and a direct conversation (replies,
// reactions, mentions, links, code, media, call lines), the composer replying with the
// mention list open, selection mode, the conversation with "ana" ending with two links
// the server previewed (one card with a picture on her message, one without on the user's),
// the group's pictures open in the gallery, a reply prepared privately from the group
// (the direct conversation's reply bar names the group), and a message of the group
// forwarded to "ana" (her chat opens and says so).

#include "services/session/session_providers.h"
#include "shot_registry.h"

#include "core/conversation/dm_conversation_id.h"
#include "features/auth/data/auth_providers.h"
#include "screens/chat/screen/chat_screen_view_model.h"
#include "screens/chat/timeline_model.h"
#include "features/conversations/data/conversations_providers.h"
#include "features/conversations/data/conversations_repository.h"
#include "support/fake_server/fake_data_demo.h"
#include "support/fake_server/fake_server_state.h"
#include "support/harness/await_task.h"
#include "support/harness/qml_harness.h"
#include "support/harness/sidebar_harness.h"

#include <QJsonObject>
#include <QPointF>
#include <QQuickItem>
#include <QTest>

namespace {

std::shared_ptr<void> chatShotsSeed(QmlHarness& harness, bool endWithLinks, bool withAvatars = false)
{
    auto sidebar = std::make_shared<SidebarHarness>(harness.container, QStringLiteral("demo"),
                                                    std::make_shared<FakeClock>(QDateTime::currentMSecsSinceEpoch() * 1000));
    FakeServerState& state = sidebar->server().state();
    state.messages.currentUser = QStringLiteral("demo");
    state.actingUser = QStringLiteral("demo");
    seedDemoConversations(state);
    seedDemoChatHistory(state);
    seedDemoLinkPreviews(state);
    if (endWithLinks)
        seedDemoChatLinks(state);
    if (withAvatars)
        seedDemoAvatars(state);
    harness.container.overrideWithValue(currentUsernameProvider, std::make_shared<QString>(QStringLiteral("demo")));
    // The conversation list, the home screen, has loaded before a chat opens.
    awaitTask(harness.container.read(conversationsRepositoryProvider)->refresh());
    return sidebar;
}

std::shared_ptr<void> chatShotsPrepare(QmlHarness& harness)
{
    return chatShotsSeed(harness, false);
}

// The group's and some senders' pictures on the server (the others answer 404).
std::shared_ptr<void> chatAvatarShotsPrepare(QmlHarness& harness)
{
    return chatShotsSeed(harness, false, true);
}

std::shared_ptr<void> chatLinkShotsPrepare(QmlHarness& harness)
{
    return chatShotsSeed(harness, true);
}

// "ana" has an account on the server, so a forward to her goes through.
std::shared_ptr<void> chatForwardShotsPrepare(QmlHarness& harness)
{
    auto sidebar = std::static_pointer_cast<SidebarHarness>(chatShotsSeed(harness, false));
    sidebar->server().state().users.insert(QStringLiteral("ana"), QJsonObject{{"display_name", "Ana Souza"}});
    return sidebar;
}

ChatScreenViewModel* chatShotsViewModel(QmlHarness& harness)
{
    QQuickItem* screen = harness.find(QStringLiteral("chatScreen"));
    return screen ? screen->findChild<ChatScreenViewModel*>() : nullptr;
}

// Waits until the history shows its rows and holds still.
void chatShotsWaitForHistory(QmlHarness& harness)
{
    harness.waitForSteadyCount(QStringLiteral("chatHistory"), 250);
    harness.waitUntilStill();
    harness.settle();
}

// The key of the message `row` rows above the newest that is an ordinary message with a server id.
QString chatShotsKey(ChatScreenViewModel* vm, int skip)
{
    TimelineModel* timeline = vm->timeline();
    for (int row = 0; row < timeline->rowCount(); ++row) {
        const QModelIndex index = timeline->index(row);
        if (timeline->data(index, TimelineModel::IdRole).toLongLong() <= 0
            || timeline->data(index, TimelineModel::SenderRole).toString() == QLatin1String("__system__")
            || timeline->data(index, TimelineModel::TypeRole).toString() != QLatin1String("text"))
            continue;
        if (skip-- == 0)
            return timeline->data(index, TimelineModel::MessageKeyRole).toString();
    }
    return {};
}

// The key of the `skip`-th picture message with a caption from the newest, or of the
// `skip`-th text of `sender` (`picture` false).
QString chatShotsKeyOf(ChatScreenViewModel* vm, bool picture, int skip, const QString& sender = {})
{
    TimelineModel* timeline = vm->timeline();
    for (int row = 0; row < timeline->rowCount(); ++row) {
        const QModelIndex index = timeline->index(row);
        if (timeline->data(index, TimelineModel::IdRole).toLongLong() <= 0
            || (!picture && timeline->data(index, TimelineModel::SenderRole).toString() != sender)
            || (picture && timeline->data(index, TimelineModel::CaptionRole).toString().isEmpty())
            || timeline->data(index, TimelineModel::TypeRole).toString() != (picture ? QLatin1String("image") : QLatin1String("text")))
            continue;
        if (skip-- == 0)
            return timeline->data(index, TimelineModel::MessageKeyRole).toString();
    }
    return {};
}

// Opens a message's action panel at a point of the window and chooses a tile.
void chatShotsChooseAction(QmlHarness& h, const QString& key, const QString& tile)
{
    QObject* actions = h.findObject(QStringLiteral("messageActions"));
    if (!actions)
        return;
    QMetaObject::invokeMethod(actions, "openFor", Q_ARG(QVariant, key), Q_ARG(QVariant, QVariant()),
                              Q_ARG(QVariant, QVariant::fromValue(QPointF(h.view()->width() / 3.0, h.view()->height() / 3.0))));
    (void)QTest::qWaitFor([&] {
        QQuickItem* item = h.find(tile);
        return item && item->isVisible();
    });
    h.waitUntilStill();
    if (QQuickItem* item = h.find(tile))
        h.click(item);
}

// Forwards a message of the shown chat to `receiver` through the recipients sheet, and waits
// until the chat shown after it says so.
void chatShotsForward(QmlHarness& h, const QString& key, const QString& receiver)
{
    QObject* actions = h.findObject(QStringLiteral("messageActions"));
    if (!actions)
        return;
    QMetaObject::invokeMethod(actions, "forwardMessages", Q_ARG(QVariant, QVariant(QStringList{key})));
    QObject* recipients = nullptr;
    (void)QTest::qWaitFor([&] {
        QObject* sheet = h.findObject(QStringLiteral("recipientsSheet"));
        recipients = sheet ? sheet->property("viewModel").value<QObject*>() : nullptr;
        return recipients && recipients->property("listState").toString() == QLatin1String("list");
    });
    if (!recipients)
        return;
    QMetaObject::invokeMethod(recipients, "toggle", Q_ARG(QString, QStringLiteral("u:") + receiver));
    h.clickWhenInside(QStringLiteral("recipients.confirm"));
    (void)QTest::qWaitFor([&] { return h.countVisibleTexts(QStringLiteral("1 mensagem encaminhada")) > 0; });
}

const QString kChatShotsGroup = QStringLiteral("/chat/5000");
const QString kChatShotsDirect = QStringLiteral("/chat/%1?peer=ana").arg(dmConversationId(u"ana"));

const ShotRegistrar chatShots({
    {"chat-group", kChatShotsGroup, RouterSessionState::Authenticated, chatShotsPrepare,
     [](QmlHarness& h) { chatShotsWaitForHistory(h); }},
    {"chat-group-avatars", kChatShotsGroup, RouterSessionState::Authenticated, chatAvatarShotsPrepare,
     [](QmlHarness& h) { chatShotsWaitForHistory(h); }},
    {"chat-direct", kChatShotsDirect, RouterSessionState::Authenticated, chatShotsPrepare,
     [](QmlHarness& h) { chatShotsWaitForHistory(h); }},
    {"chat-reply-mention", kChatShotsGroup, RouterSessionState::Authenticated, chatShotsPrepare,
     [](QmlHarness& h) {
         chatShotsWaitForHistory(h);
         if (ChatScreenViewModel* vm = chatShotsViewModel(h))
             vm->replyToKey(chatShotsKey(vm, 1));
         h.waitUntilStill();
         if (QQuickItem* field = h.find(QStringLiteral("composer.field")))
             h.type(field, QStringLiteral("Combinado, @"));
         h.waitUntilStill();
         h.settle();
     }},
    {"chat-selection", kChatShotsGroup, RouterSessionState::Authenticated, chatShotsPrepare,
     [](QmlHarness& h) {
         chatShotsWaitForHistory(h);
         if (ChatScreenViewModel* vm = chatShotsViewModel(h)) {
             vm->selection()->selectKey(chatShotsKey(vm, 0));
             const QString second = chatShotsKey(vm, 2);
             vm->selection()->toggleSelected(second.mid(QStringLiteral("msg-id-").size()).toDouble());
         }
         h.waitUntilStill();
         h.settle();
     }},
    {"chat-gallery", kChatShotsGroup, RouterSessionState::Authenticated, chatShotsPrepare,
     [](QmlHarness& h) {
         chatShotsWaitForHistory(h);
         if (ChatScreenViewModel* vm = chatShotsViewModel(h))
             vm->openPicture(chatShotsKeyOf(vm, true, 0), QString(), QString());
         h.waitUntilShown(QStringLiteral("imageViewer"));
         h.waitUntilStill();
         h.settle();
     }},
    {"chat-reply-private", kChatShotsGroup, RouterSessionState::Authenticated, chatShotsPrepare,
     [](QmlHarness& h) {
         chatShotsWaitForHistory(h);
         if (ChatScreenViewModel* vm = chatShotsViewModel(h))
             chatShotsChooseAction(h, chatShotsKeyOf(vm, false, 0, QStringLiteral("ana")),
                                   QStringLiteral("responder_particular"));
         h.waitUntilShown(QStringLiteral("replyBar.origin"));
         chatShotsWaitForHistory(h);
     }},
    {"chat-copied-notice", kChatShotsGroup, RouterSessionState::Authenticated, chatShotsPrepare,
     [](QmlHarness& h) {
         chatShotsWaitForHistory(h);
         if (ChatScreenViewModel* vm = chatShotsViewModel(h))
             chatShotsChooseAction(h, chatShotsKeyOf(vm, false, 0, QStringLiteral("ana")), QStringLiteral("copiar"));
         h.waitUntilShown(QStringLiteral("chatSnackBar"));
         h.waitUntilStill();
     }},
    {"chat-forward-summary", kChatShotsGroup, RouterSessionState::Authenticated, chatForwardShotsPrepare,
     [](QmlHarness& h) {
         chatShotsWaitForHistory(h);
         if (ChatScreenViewModel* vm = chatShotsViewModel(h))
             chatShotsForward(h, chatShotsKey(vm, 0), QStringLiteral("ana"));
         h.waitUntilStill(); // within the notice's 4 s
         h.settle();
     }},
    {"chat-link-preview", kChatShotsDirect, RouterSessionState::Authenticated, chatLinkShotsPrepare,
     [](QmlHarness& h) { chatShotsWaitForHistory(h); }}, // the preview pictures come too
});

} // namespace
