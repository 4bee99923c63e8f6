#pragma once

#include "core/providers/async_value.h"
#include "core/providers/provider_container.h"
#include "features/contacts/domain/contact.h"
#include "screens/contacts/contact_rows_model.h"
#include "screens/contacts/contact_sections.h"
#include "screens/contacts/contacts_follow.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <memory>

class AppLocalizations;
class ClockTimer;
class ContactNicknamesNotifier;
class ContactsRepository;
class ContactsRefresh;
class ContactsSearchQuery;

/// The "Aceitos" tab of the contacts screen: the accepted contacts of the cache, or the
/// server's search results while a search text is set, sorted by name under alphabet
/// section headers, and the index bar beside them.
///
/// The search field's text reaches the shared search text 350 ms after the last edit.
/// Opening the screen refreshes the contacts once.
class ContactsViewModel : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)

    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchTextChanged)
    Q_PROPERTY(ContactRowsModel* rows READ rows CONSTANT)
    /// "loading", "error", "empty" or "list".
    Q_PROPERTY(QString status READ status NOTIFY stateChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY stateChanged)
    /// True while the shared search text holds more than blanks: no index bar then.
    Q_PROPERTY(bool searching READ searching NOTIFY stateChanged)
    /// The letters that have a section, in section order.
    Q_PROPERTY(QStringList sectionLetters READ sectionLetters NOTIFY stateChanged)
    Q_PROPERTY(QStringList indexLetters READ indexLetters CONSTANT)
    Q_PROPERTY(bool refreshing READ refreshing NOTIFY refreshingChanged)

public:
    static constexpr int kSearchDebounceMs = 350;

    explicit ContactsViewModel(QObject* parent = nullptr);
    ~ContactsViewModel() override;

    QString searchText() const { return m_searchText; }
    void setSearchText(const QString& text);
    ContactRowsModel* rows() const { return m_rows; }
    QString status() const { return m_status; }
    QString errorText() const { return m_errorText; }
    bool searching() const { return m_searching; }
    QStringList sectionLetters() const { return m_sectionLetters; }
    QStringList indexLetters() const { return ContactSections::indexLetters(); }
    bool refreshing() const;

    /// Empties the field; the search ends 350 ms later.
    Q_INVOKABLE void clearSearch() { setSearchText(QString()); }
    /// Reloads the contacts and the received requests from the server (pull to refresh,
    /// retry); failures leave the lists as they are.
    Q_INVOKABLE void refresh();
    /// The letter to jump to for a pointer `y` pixels down an index bar `height` pixels
    /// high, or "" when the list should not move.
    Q_INVOKABLE QString indexLetterAt(double y, double height);
    /// The pointer left the index bar.
    Q_INVOKABLE void indexReleased() { m_index.release(); }
    /// The row of a section's header; -1 when the letter has none.
    Q_INVOKABLE int headerRow(const QString& letter) const;
    /// "/chat/<id>" of the direct conversation with a user.
    Q_INVOKABLE static QString chatLocation(const QString& contactName);

    void classBegin() override {}
    void componentComplete() override;

signals:
    void searchTextChanged();
    void stateChanged();
    void refreshingChanged();

private:
    void follow();
    void rebuild();
    void applyQuery();

    QPointer<ProviderContainer> m_container;
    const AppLocalizations* m_texts = nullptr;
    std::shared_ptr<ContactsRepository> m_repository;
    std::shared_ptr<ContactsSearchQuery> m_query;
    std::shared_ptr<ContactNicknamesNotifier> m_nicknames;
    ProviderLease<AsyncValue<QList<Contact>>> m_resultLease;
    std::shared_ptr<AsyncValue<QList<Contact>>> m_result;
    std::unique_ptr<ClockTimer> m_debounce;

    ContactRowsModel* m_rows;
    ContactsRefresh* m_refresh;
    AlphabetIndexTracker m_index;
    QString m_searchText;
    QString m_status = QStringLiteral("loading");
    QString m_errorText;
    bool m_searching = false;
    QStringList m_sectionLetters;
    ContactsFollow m_follow; // last: see ContactsFollow
};
