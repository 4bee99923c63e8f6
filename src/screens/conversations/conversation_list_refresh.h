#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

class ConversationListSources;

/// Pull to refresh of the conversation list: one refresh of the sidebar from the server at
/// a time, `refreshing` meanwhile; a failure comes out as `notice`.
class ConversationListRefresh : public QObject {
    Q_OBJECT
public:
    explicit ConversationListRefresh(const ConversationListSources& sources, QObject* parent = nullptr);

    bool refreshing() const { return m_refreshing; }
    void refresh();

signals:
    void refreshingChanged();
    void notice(const QString& text);

private:
    QCoro::Task<> runRefresh();

    const ConversationListSources& m_sources;
    bool m_refreshing = false;
};
