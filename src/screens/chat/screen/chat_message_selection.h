#pragma once

#include <QList>
#include <QObject>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

/// The chat screen's selection mode: which messages (by server id) are selected, in the
/// order they were selected. Only messages the server confirmed can be selected.
class ChatMessageSelection : public QObject {
    Q_OBJECT
    QML_UNCREATABLE("Given by ChatScreenViewModel")

    Q_PROPERTY(bool selectionMode READ selectionMode NOTIFY selectionChanged)
    Q_PROPERTY(QVariantList selectedIds READ selectedIds NOTIFY selectionChanged)
    Q_PROPERTY(int selectedCount READ selectedCount NOTIFY selectionChanged)
    Q_PROPERTY(QString selectionTitle READ selectionTitle NOTIFY selectionChanged)

public:
    explicit ChatMessageSelection(QObject* parent = nullptr);

    bool selectionMode() const { return m_selectionMode; }
    QVariantList selectedIds() const;
    int selectedCount() const { return int(m_selectedIds.size()); }
    QString selectionTitle() const;
    /// The selected messages' history keys, in the order they were selected.
    Q_INVOKABLE QStringList selectedKeys() const;

    /// Turns selection on with this message (none for an id that is not a server's).
    Q_INVOKABLE void enterSelection(double messageId);
    /// Turns selection on with the message of this history key selected.
    Q_INVOKABLE void selectKey(const QString& key);
    Q_INVOKABLE void toggleSelected(double messageId);
    /// Leaves selection mode; nothing stays selected.
    Q_INVOKABLE void exitSelection();

signals:
    void selectionChanged();

private:
    bool m_selectionMode = false;
    QList<qint64> m_selectedIds;
};
