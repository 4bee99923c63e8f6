#pragma once

#include "screens/forward/recipient_rows.h"

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <memory>

class ContactListStream;
class ConversationsStream;
class ProviderContainer;
class RecipientRowsModel;

/// The one target picker: the user ticks up to `cap` people (accepted contacts) and groups,
/// helped by a search and a section of frequent targets, and confirms. It serves three uses
/// (`mode`), each with its own texts and list:
///
/// | mode         | title              | action        | groups | cap |
/// |--------------|--------------------|---------------|--------|-----|
/// | "forward"    | "Encaminhar para"  | "Encaminhar"  | yes    | 30  |
/// | "addMembers" | "Adicionar membros"| "Adicionar"   | no     | 30  |
/// | "share"      | "Compartilhar com" | "Enviar"      | yes    | 30  |
///
///   RecipientsViewModel { mode: "addMembers"; excludedUserNames: memberNames }
///
/// `confirm()` emits `confirmed(receivers, groupIds)`, each in the order of selection. At
/// the start the contacts are asked of the server again (the list shows the cached ones
/// meanwhile) and the frequent targets are loaded; results that arrive after the
/// view-model is gone are dropped.
class RecipientsViewModel : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(QString mode READ mode WRITE setMode NOTIFY modeChanged)
    Q_PROPERTY(int cap READ cap WRITE setCap NOTIFY modeChanged)
    Q_PROPERTY(QStringList excludedUserNames READ excludedUserNames WRITE setExcludedUserNames NOTIFY modeChanged)
    Q_PROPERTY(QString title READ title NOTIFY modeChanged)
    Q_PROPERTY(QString actionLabel READ actionLabel NOTIFY modeChanged)
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY modeChanged)
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    Q_PROPERTY(RecipientRowsModel* rows READ rows CONSTANT)
    /// "loading", "error", "noMatch", "empty" or "list".
    Q_PROPERTY(QString listState READ listState NOTIFY listChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY listChanged)
    Q_PROPERTY(int selectedCount READ selectedCount NOTIFY selectionChanged)
    /// "<n>/<cap>".
    Q_PROPERTY(QString counterText READ counterText NOTIFY selectionChanged)
    /// "<action> (<n>)", or the action alone with nothing chosen.
    Q_PROPERTY(QString confirmLabel READ confirmLabel NOTIFY selectionChanged)
    Q_PROPERTY(bool canConfirm READ canConfirm NOTIFY selectionChanged)

public:
    static constexpr int kDefaultCap = 30;

    explicit RecipientsViewModel(QObject* parent = nullptr);
    ~RecipientsViewModel() override;

    /// Without QML (tests): reads the container given here.
    void attach(ProviderContainer* container);

    QString mode() const { return m_mode; }
    void setMode(const QString& mode);
    int cap() const { return m_cap; }
    void setCap(int cap);
    QStringList excludedUserNames() const { return m_excluded; }
    void setExcludedUserNames(const QStringList& names);
    QString title() const;
    QString actionLabel() const;
    QString emptyText() const;
    bool includeGroups() const { return m_mode != QStringLiteral("addMembers"); }

    QString query() const { return m_query; }
    void setQuery(const QString& query);
    RecipientRowsModel* rows() const { return m_rows; }
    QString listState() const;
    QString errorText() const { return m_errorText; }
    int selectedCount() const { return static_cast<int>(m_selected.size()); }
    QString counterText() const;
    QString confirmLabel() const;
    bool canConfirm() const { return !m_selected.isEmpty(); }

    /// Ticks or unticks a target row; a tick past the cap changes nothing.
    Q_INVOKABLE void toggle(const QString& key);
    Q_INVOKABLE bool isSelected(const QString& key) const { return m_selected.contains(key); }
    /// The chosen user names and group ids, each in the order they were ticked.
    Q_INVOKABLE QStringList selectedReceivers() const;
    Q_INVOKABLE QVariantList selectedGroupIds() const;
    /// Emits `confirmed` with the choice; nothing without a target.
    Q_INVOKABLE void confirm();

    void classBegin() override {}
    void componentComplete() override;

signals:
    void modeChanged();
    void queryChanged();
    void listChanged();
    void selectionChanged();
    void confirmed(const QStringList& receivers, const QVariantList& groupIds);

private:
    void start();
    void rebuild();
    void refreshContacts();
    void loadFrequent();

    QPointer<ProviderContainer> m_container;
    bool m_started = false;
    QString m_mode = QStringLiteral("forward");
    int m_cap = kDefaultCap;
    QStringList m_excluded;
    QString m_query;
    RecipientRowsModel* m_rows;
    QStringList m_selected; // keys, in the order of selection
    QList<qint64> m_frequentIds;
    bool m_contactsLoading = true;
    QString m_errorText;
    std::shared_ptr<ContactListStream> m_contacts;
    std::shared_ptr<ConversationsStream> m_conversations;
};
