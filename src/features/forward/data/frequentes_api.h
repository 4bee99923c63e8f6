#pragma once

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QList>

#include <memory>

class ApiClient;

/// The server's frequent recipients of the user ("/api/frequent_targets.php").
class FrequentesApi {
public:
    explicit FrequentesApi(std::shared_ptr<ApiClient> client);

    /// The objects of the reply's "frequentes" list, in order. Never fails: any other
    /// reply, a refusal or a failed exchange gives the empty list.
    QCoro::Task<QList<QJsonObject>> listar();

private:
    std::shared_ptr<ApiClient> m_client;
};
