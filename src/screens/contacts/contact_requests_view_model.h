#pragma once

#include "core/providers/async_value.h"
#include "core/providers/provider_container.h"
#include "features/contacts/domain/contact.h"
#include "screens/contacts/contact_rows_model.h"
#include "screens/contacts/contacts_follow.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QSet>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <memory>

class AppLocalizations;
class ContactListStream;
class ContactNicknamesNotifier;
class ContactsRefresh;
class ContactsRepository;

/// The contact requests waiting for an answer: those the user received (live, from the
/// contacts repository) and those the user sent (asked of the server while a screen
/// shows them), with accepting and declining a received one.
///
/// `pendingRows` is the contacts screen's "Pendentes" list (section titles when both kinds
/// are there); `receivedRows` and `sentRows` are the friend-requests screen's two tabs.
/// Each received request answers one press at a time: a press on a request that is being
/// answered does nothing. The outcome is announced by `snack`, only while this
/// view-model exists.
class ContactRequestsViewModel : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)

    Q_PROPERTY(ContactRowsModel* pendingRows READ pendingRows CONSTANT)
    Q_PROPERTY(ContactRowsModel* receivedRows READ receivedRows CONSTANT)
    Q_PROPERTY(ContactRowsModel* sentRows READ sentRows CONSTANT)
    /// Each "loading", "error", "empty" or "list". The pending list follows the received
    /// requests' loading and failure; the sent ones count as none until they arrive.
    Q_PROPERTY(QString pendingStatus READ pendingStatus NOTIFY stateChanged)
    Q_PROPERTY(QString receivedStatus READ receivedStatus NOTIFY stateChanged)
    Q_PROPERTY(QString receivedError READ receivedError NOTIFY stateChanged)
    Q_PROPERTY(QString sentStatus READ sentStatus NOTIFY stateChanged)
    Q_PROPERTY(QString sentError READ sentError NOTIFY stateChanged)
    Q_PROPERTY(bool refreshing READ refreshing NOTIFY refreshingChanged)

public:
    explicit ContactRequestsViewModel(QObject* parent = nullptr);
    ~ContactRequestsViewModel() override;

    ContactRowsModel* pendingRows() const { return m_pendingRows; }
    ContactRowsModel* receivedRows() const { return m_receivedRows; }
    ContactRowsModel* sentRows() const { return m_sentRows; }
    QString pendingStatus() const { return m_pendingStatus; }
    QString receivedStatus() const { return m_receivedStatus; }
    QString receivedError() const { return m_receivedError; }
    QString sentStatus() const { return m_sentStatus; }
    QString sentError() const { return m_sentError; }
    bool refreshing() const;

    /// Reloads the contacts and the received requests (failures leave them as they are),
    /// showing that a refresh runs (pull to refresh, retry).
    Q_INVOKABLE void refresh();
    /// The same reload without showing it, when a page opens.
    Q_INVOKABLE void refreshQuietly();
    /// As `refresh`, then asks the server for the sent requests again.
    Q_INVOKABLE void refreshAll();
    /// Asks the server for the sent requests again.
    Q_INVOKABLE void reloadSent();
    /// Accepts or declines a received request by its id.
    Q_INVOKABLE void accept(qint64 id) { answer(id, true); }
    Q_INVOKABLE void decline(qint64 id) { answer(id, false); }
    /// True while the request is being answered.
    Q_INVOKABLE bool isBusy(qint64 id) const { return m_busy.contains(id); }

    void classBegin() override {}
    void componentComplete() override;

signals:
    void stateChanged();
    void refreshingChanged();
    /// A text for a snack bar: the outcome of an answer.
    void snack(const QString& text);

private:
    void follow();
    void rebuild();
    void answer(qint64 id, bool accept);
    QCoro::Task<> runAnswer(qint64 id, bool accept);

    QPointer<ProviderContainer> m_container;
    const AppLocalizations* m_texts = nullptr;
    std::shared_ptr<ContactsRepository> m_repository;
    std::shared_ptr<ContactNicknamesNotifier> m_nicknames;
    std::shared_ptr<ContactListStream> m_received;
    ProviderLease<AsyncValue<QList<Contact>>> m_sentLease;
    std::shared_ptr<AsyncValue<QList<Contact>>> m_sent;
    /// The received stream's last event was a failure.
    bool m_receivedFailed = false;
    QSet<qint64> m_busy;

    ContactRowsModel* m_pendingRows;
    ContactRowsModel* m_receivedRows;
    ContactRowsModel* m_sentRows;
    ContactsRefresh* m_refresh;
    QString m_pendingStatus = QStringLiteral("loading");
    QString m_receivedStatus = QStringLiteral("loading");
    QString m_receivedError;
    QString m_sentStatus = QStringLiteral("loading");
    QString m_sentError;
    ContactsFollow m_follow; // last: see ContactsFollow
};
