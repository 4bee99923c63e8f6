#pragma once

#include "core/providers/async_value.h"
#include "core/providers/provider_container.h"
#include "features/calls/domain/call_history_entry.h"
#include "screens/calls/call_history_rows_model.h"
#include "shared/models/followed_async_value.h"

#include <QObject>
#include <QQmlParserStatus>
#include <QString>
#include <QtQml/qqmlregistration.h>

/// The call history screen: the signed-in user's calls, newest first under day headers,
/// narrowed by a search text.
class CallHistoryViewModel : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)

    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchTextChanged)
    Q_PROPERTY(CallHistoryRowsModel* rows READ rows CONSTANT)
    /// "loading", "error", "empty" or "list".
    Q_PROPERTY(QString status READ status NOTIFY stateChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY stateChanged)
    /// The search narrows the list (an empty list then reads "nothing found").
    Q_PROPERTY(bool searching READ searching NOTIFY stateChanged)
    Q_PROPERTY(bool refreshing READ refreshing NOTIFY stateChanged)

public:
    explicit CallHistoryViewModel(QObject* parent = nullptr);
    ~CallHistoryViewModel() override;

    QString searchText() const { return m_searchText; }
    void setSearchText(const QString& text);
    CallHistoryRowsModel* rows() const { return m_rows; }
    QString status() const { return m_status; }
    QString errorText() const { return m_errorText; }
    bool searching() const { return !m_query.isEmpty(); }
    bool refreshing() const { return m_refreshing; }

    /// Drops the list and fetches it again (pull to refresh, and the retry of a failed load).
    Q_INVOKABLE void refresh();

    void classBegin() override {}
    void componentComplete() override;

signals:
    void searchTextChanged();
    void stateChanged();

private:
    void rebuild();

    ProviderContainer* m_container = nullptr;
    ProviderLease<AsyncValue<QList<CallHistoryEntry>>> m_lease;
    FollowedAsyncValue* m_followed = nullptr;
    CallHistoryRowsModel* m_rows = nullptr;
    QString m_searchText;
    QString m_query;
    QString m_status = QStringLiteral("loading");
    QString m_errorText;
    bool m_refreshing = false;
};
