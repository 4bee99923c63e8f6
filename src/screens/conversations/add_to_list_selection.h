#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

/// The state of the "Adicionar a" dialog: the conversations offered (those not yet in the
/// list), the search over their labels and peers, and the ticked keys. The selection keeps
/// keys that the search hides, in the order they were ticked.
class AddToListSelection : public QObject {
    Q_OBJECT
    QML_ELEMENT

    /// Each {key, label, peer, title, avatarUrl}.
    Q_PROPERTY(QVariantList candidates READ candidates WRITE setCandidates NOTIFY candidatesChanged)
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    /// The candidates shown now, sorted by label, each with "checked".
    Q_PROPERTY(QVariantList shown READ shown NOTIFY shownChanged)
    Q_PROPERTY(QStringList selectedKeys READ selectedKeys NOTIFY selectionChanged)
public:
    explicit AddToListSelection(QObject* parent = nullptr);

    QVariantList candidates() const { return m_candidates; }
    void setCandidates(const QVariantList& candidates);
    QString query() const { return m_query; }
    /// Keeps the text trimmed, then lower-cased.
    void setQuery(const QString& text);
    QVariantList shown() const { return m_shown; }
    QStringList selectedKeys() const { return m_selected; }

    Q_INVOKABLE void toggle(const QString& key);
    Q_INVOKABLE bool isSelected(const QString& key) const { return m_selected.contains(key); }

signals:
    void candidatesChanged();
    void queryChanged();
    void shownChanged();
    void selectionChanged();

private:
    void rebuild();

    QVariantList m_candidates;
    QString m_query;
    QVariantList m_shown;
    QStringList m_selected;
};
