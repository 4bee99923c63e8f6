#pragma once

#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>

class ContactsRepository;

/// The reload of the contacts and the received requests that a contacts screen shows (pull
/// to refresh, retry): `isRefreshing` while it runs. A failed reload leaves the lists as
/// they are.
class ContactsRefresh : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    bool isRefreshing() const { return m_refreshing; }

    /// Reloads, then runs `then` unless this object has gone; a failure of the run itself
    /// is logged under `tag`.
    void run(std::shared_ptr<ContactsRepository> repository, const QString& tag, std::function<void()> then = {});
    /// The same reload without showing it, when a screen opens.
    static void runQuietly(const std::shared_ptr<ContactsRepository>& repository);

signals:
    void refreshingChanged();

private:
    QCoro::Task<> reload(std::shared_ptr<ContactsRepository> repository, std::function<void()> then);
    void setRefreshing(bool refreshing);

    bool m_refreshing = false;
};
