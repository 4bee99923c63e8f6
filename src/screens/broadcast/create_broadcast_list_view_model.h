/*
 * Declares the state behind the page that creates a broadcast list, split over signals by what
 * changes: name, selection, contacts, and the ability to create. The selection lives in a string
 * list, and the model handed to QML is a view of it joined with the accepted contacts, so the rows
 * must be rebuilt when either side changes. The services stay null until componentComplete has
 * run.
 */
#pragma once

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <memory>

class BroadcastRepository;
class ContactListStream;
class KeyedListModelBase;
template <typename Row, typename Key>
class KeyedListModel;

/// The new broadcast list page: a name, members ticked among the accepted contacts in the
/// order of ticking (at most 50), and the creation.
class CreateBroadcastListViewModel : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_MOC_INCLUDE("shared/models/keyed_list_model_base.h")

    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    /// "Membros: <k>/50"
    Q_PROPERTY(QString membersLine READ membersLine NOTIFY selectionChanged)
    Q_PROPERTY(int selectedCount READ selectedCount NOTIFY selectionChanged)
    /// Rows: key (the user name), name, subtitle ("@<user name>"), avatarUrl, checked.
    Q_PROPERTY(KeyedListModelBase* contacts READ contacts CONSTANT)
    Q_PROPERTY(bool contactsLoading READ contactsLoading NOTIFY contactsChanged)
    Q_PROPERTY(QString contactsError READ contactsError NOTIFY contactsChanged)
    Q_PROPERTY(bool contactsEmpty READ contactsEmpty NOTIFY contactsChanged)
    Q_PROPERTY(bool canCreate READ canCreate NOTIFY stateChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY stateChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY stateChanged)

public:
    // Both the limit toggle() enforces and the total shown in membersLine.
    static constexpr int kMaxMembers = 50;

    explicit CreateBroadcastListViewModel(QObject* parent = nullptr);
    ~CreateBroadcastListViewModel() override;

    QString name() const { return m_name; }
    // Keeps at most the first 120 characters.
    void setName(const QString& value);
    QString membersLine() const;
    int selectedCount() const { return static_cast<int>(m_selected.size()); }
    QStringList selected() const { return m_selected; }
    KeyedListModelBase* contacts() const;
    bool contactsLoading() const;
    // Empty while contacts are known or the component is not yet complete.
    QString contactsError() const;
    bool contactsEmpty() const;
    bool canCreate() const;
    bool busy() const { return m_busy; }
    QString errorText() const { return m_errorText; }

    // Ticks or unticks a user name; ticking beyond kMaxMembers changes nothing.
    Q_INVOKABLE void toggle(const QString& userName);
    /// Creates the list; false when nothing was sent.
    Q_INVOKABLE bool save();

    void classBegin() override {}
    void componentComplete() override;

signals:
    void nameChanged();
    void selectionChanged();
    void contactsChanged();
    // Announces canCreate, busy and errorText, so it must follow each change of the name, the
    // selection, the busy mark or the repository.
    void stateChanged();
    /// The list exists: open its compose page.
    void created(qint64 listId);

private:
    // The checked flag is part of each row, so this has to run after each change of m_selected as
    // well as of the contacts.
    void rebuildRows();
    QCoro::Task<> runSave(QString title, QStringList members);

    std::shared_ptr<ContactListStream> m_accepted;
    std::shared_ptr<BroadcastRepository> m_repository;
    // Created once in the constructor; its rows change but the pointer does not, as the CONSTANT
    // property requires.
    KeyedListModel<QVariantMap, QString>* m_contacts;
    QString m_name;
    // Holds no duplicates, because toggle() removes a name that is already present instead of
    // adding it.
    QStringList m_selected;
    bool m_busy = false;
    QString m_errorText;
    // Tells contactsError() whether a missing stream is still to come or has failed.
    bool m_complete = false;
};
