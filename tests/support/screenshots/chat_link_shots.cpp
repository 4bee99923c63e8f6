// The direct conversation with "ana" ending with two links the server previewed: one card
// with a picture on her message, one without on the user's own.

#include "shot_registry.h"

#include "app/chat_peer_source_override.h"
#include "app/chat_screen_links_override.h"
#include "core/conversation/dm_conversation_id.h"
#include "features/auth/data/auth_providers.h"
#include "support/fake_server/fake_data_demo.h"
#include "support/fake_server/fake_server_state.h"
#include "support/harness/qml_harness.h"
#include "support/harness/sidebar_harness.h"

#include <QTest>

namespace {

std::shared_ptr<void> chatLinkShotsPrepare(QmlHarness& harness)
{
    auto sidebar = std::make_shared<SidebarHarness>(harness.container, QStringLiteral("demo"),
                                                    std::make_shared<FakeClock>(QDateTime::currentMSecsSinceEpoch() * 1000));
    FakeServerState& state = sidebar->server().state();
    state.messages.currentUser = QStringLiteral("demo");
    seedDemoConversations(state);
    seedDemoChatHistory(state);
    seedDemoLinkPreviews(state);
    seedDemoChatLinks(state);
    harness.container.overrideWithValue(currentUsernameProvider, std::make_shared<QString>(QStringLiteral("demo")));
    installChatPeerSource(harness.container);
    installChatScreenLinks(harness.container);
    return sidebar;
}

// Waits until the history holds still and the preview pictures have come.
void chatLinkShotsWait(QmlHarness& harness)
{
    harness.waitForSteadyCount(QStringLiteral("chatHistory"), 250);
    QTest::qWait(800); // the preview pictures and the scroll to the newest message
    harness.settle();
}

const ShotRegistrar chatLinkShots({
    {"chat-link-preview", QStringLiteral("/chat/%1?peer=ana").arg(dmConversationId(u"ana")), RouterSessionState::Authenticated,
     chatLinkShotsPrepare, [](QmlHarness& h) { chatLinkShotsWait(h); }},
});

} // namespace
