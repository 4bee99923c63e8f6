#pragma once

#include <QObject>
#include <QQmlParserStatus>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <memory>

class EmojiRecentsNotifier;
class ProviderContainer;

/// The stored recent emoji for a picker view: `recents` follows emojiRecentsProvider and
/// `remember(emoji)` records a pick. Without a container it keeps the list for itself.
class StoredEmojiRecents : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(QStringList recents READ recents NOTIFY recentsChanged)
public:
    explicit StoredEmojiRecents(QObject* parent = nullptr);
    ~StoredEmojiRecents() override;

    QStringList recents() const;
    Q_INVOKABLE void remember(const QString& emoji);

    void attach(ProviderContainer* container);

    void classBegin() override {}
    void componentComplete() override;

signals:
    void recentsChanged();

private:
    std::shared_ptr<EmojiRecentsNotifier> m_notifier;
    QStringList m_local;
};
