#pragma once

#include <QCoro/QCoroTask>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

class ConversationListSources;
struct Conversation;

/// The custom-list flows of the conversation list's menu: a new list (empty, not made
/// active), deleting a list, and adding conversations to a list, which holds `busy` from
/// the candidates to the server's answer so that one such flow runs at a time. Every
/// outcome the user must read comes out once as `notice`.
class CustomListFlows : public QObject {
    Q_OBJECT
public:
    explicit CustomListFlows(const ConversationListSources& sources, QObject* parent = nullptr);

    bool busy() const { return m_busy; }
    void createList(const QString& name);
    void deleteList(qint64 listId);
    /// Starts adding to a list: sets busy and gives {listId, title, candidates}, the
    /// candidates being every conversation not yet in the list ({key, label, peer, title,
    /// avatarUrl}); an empty map (and nothing started) while busy or for an unknown list.
    QVariantMap beginAddToList(qint64 listId);
    /// Ends the flow with the chosen keys (none: nothing is sent).
    void finishAddToList(qint64 listId, const QStringList& keys);

signals:
    void busyChanged();
    void notice(const QString& text);

private:
    void setBusy(bool busy);
    /// The name a conversation goes by in these flows: a direct conversation's nickname
    /// where one replaces the title, else the title.
    QString labelOf(const Conversation& c) const;
    QCoro::Task<> runCreate(QString name);
    QCoro::Task<> runDelete(qint64 listId);
    QCoro::Task<> runAdd(qint64 listId, QString title, QStringList keys, QHash<QString, QString> labels);

    const ConversationListSources& m_sources;
    bool m_busy = false;
};
