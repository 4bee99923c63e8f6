#pragma once

#include "features/profile/domain/shared_media.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <memory>

class ApiClient;

/// The media, links and documents exchanged with one user, page by page, from
/// "/api/conversation_attachments.php".
class SharedMediaApi {
public:
    static constexpr int kPageSize = 48;

    explicit SharedMediaApi(std::shared_ptr<ApiClient> client);
    virtual ~SharedMediaApi();

    /// One page of the tab; `beforeId` above 0 asks for the page after that cursor. A reply
    /// whose status is below 400 and whose "success" is exactly true gives its page; any
    /// other reply fails with an AppException of its "error" text or "Falha ao carregar.";
    /// a failure of the HTTP client itself (500 and above included) with a
    /// NetworkException "Sem conexão.".
    virtual QCoro::Task<SharedMediaPage> fetch(QString contact, SharedMediaTab tab, qint64 beforeId);

    /// The server's base address, for image addresses.
    virtual QString serverBase() const;

private:
    std::shared_ptr<ApiClient> m_client;
};
