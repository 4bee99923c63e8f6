#pragma once

#include "features/conversations/data/sidebar_snapshot.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class ApiClient;

/// The server's sidebar endpoints: the sidebar itself and the actions on it.
///
/// Failures: a reply the server gives but that is not a success throws
/// SidebarActionException with the server's "error" text (or a text naming the HTTP
/// status). A status of 500 or more and transport failures are the HTTP client's own
/// HttpError and pass through unchanged.
class ConversationsApi {
public:
    static inline const QString sidebarPath = QStringLiteral("/api/conversations.php");
    static inline const QString actionPath = QStringLiteral("/api/conversation_sidebar_action.php");

    explicit ConversationsApi(std::shared_ptr<ApiClient> client);

    /// The server's base address (avatar and upload addresses are built on it).
    QUrl baseUrl() const;

    /// GET the sidebar. Rows of "dms", "groups", "archived_dms" and "archived_groups" are
    /// concatenated in this order (a key that is not an array, and an element that is not
    /// an object, are skipped); custom lists that do not parse are dropped. A 2xx reply
    /// whose body is present but not a JSON object is a failure, not an empty sidebar.
    QCoro::Task<SidebarSnapshot> fetchSidebar();

    /// POST {"acao", "alvo"} (plus "list_id" when given).
    QCoro::Task<> sidebarAction(QString acao, QString alvo, std::optional<qint64> listId = std::nullopt);
    /// "marcar_lida" for "dm:<peer>" when the peer is a non-empty text, else "group:<id>".
    QCoro::Task<> markRead(qint64 conversationId, std::optional<QString> peer);
    QCoro::Task<> createCustomList(QString titulo);
    QCoro::Task<> deleteCustomList(qint64 listId);
    QCoro::Task<> addCustomListItem(qint64 listId, QString alvo);

    /// POSTs a JSON body (keys in the order written); succeeds only on a 2xx status with
    /// "success" exactly true.
    QCoro::Task<> _postSidebar(QByteArray body);

private:
    std::shared_ptr<ApiClient> m_client;
};
