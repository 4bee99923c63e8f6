#pragma once

#include <QObject>

#include <memory>
#include <optional>

class ConversationsRepository;

/// The active custom list for views: the current id (or none) first, then every change.
class ActiveCustomListIdStream : public QObject {
    Q_OBJECT
public:
    explicit ActiveCustomListIdStream(std::shared_ptr<ConversationsRepository> repository, QObject* parent = nullptr);
    ~ActiveCustomListIdStream() override;

    std::optional<qint64> value() const { return m_value; }
    bool isClosed() const { return m_closed; }

signals:
    void valueChanged(std::optional<qint64> id);
    void closed();

private:
    std::shared_ptr<ConversationsRepository> m_repository;
    std::optional<qint64> m_value;
    bool m_closed = false;
};
