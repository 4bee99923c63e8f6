#pragma once

#include "features/conversations/domain/conversation.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QVariantList>

#include <optional>

class ConversationListSources;

/// What the user does with one row of the conversation list: its options sheet and the
/// sidebar actions it runs (with the active list's id while one is active), and its lists
/// menu (put the conversation into a list, take it out, or make a new list holding it).
/// A refusal or failure the user must read comes out once as `notice`.
class ConversationRowActions : public QObject {
    Q_OBJECT
public:
    explicit ConversationRowActions(const ConversationListSources& sources, QObject* parent = nullptr);

    /// The options of a row ({kind, key, value, label, icon}); empty for an id no row has.
    QVariantList sheetEntries(qint64 conversationId) const;
    /// Runs a sidebar action for the row ("listas" opens a menu instead, so runs nothing).
    void runAction(qint64 conversationId, const QString& key);
    /// The lists menu of a row ({listId, title, inList}).
    QVariantList listsMenu(qint64 conversationId) const;
    /// The lists menu as its popup draws it: a note when there are no lists, a check-box
    /// line per list (value "list:<id>:<1 when in the list, else 0>"), a divider and
    /// "Nova lista" ("action:newList").
    QVariantList listsMenuPopup(qint64 conversationId) const;
    /// Puts the row into a list or takes it out of one.
    void toggleList(qint64 conversationId, qint64 listId, bool add);
    /// Creates a list and adds the row to it.
    void createListFor(qint64 conversationId, const QString& name);

signals:
    void notice(const QString& text);

private:
    QCoro::Task<> runSidebarAction(Conversation conversation, QString key, std::optional<qint64> listId);
    QCoro::Task<> runToggle(Conversation conversation, qint64 listId, bool add);
    QCoro::Task<> runCreateFor(Conversation conversation, QString name);

    const ConversationListSources& m_sources;
};
