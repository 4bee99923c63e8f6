#include "screens/chat/screen/chat_screen_links.h"

const Provider<ChatScreenLinks> chatScreenLinksProvider(QStringLiteral("chatScreenLinksProvider"), [](Ref&) {
    auto links = std::make_shared<ChatScreenLinks>();
    links->lookup = [](qint64) { return std::optional<ChatConversationInfo>(); };
    links->onConversationsChanged = [](QObject*, std::function<void()>) { return QMetaObject::Connection(); };
    links->markRead = [](qint64) -> QCoro::Task<> { co_return; };
    links->activeConversationId = [] { return qint64(-1); };
    links->setActiveConversationId = [](qint64) {};
    return links;
});
