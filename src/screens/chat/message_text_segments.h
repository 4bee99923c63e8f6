#pragma once

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

/// A message's text cut for drawing: whether it holds code, and its segments in order, each
/// a map {"text", "isCode", "lang"} that a text body shows with VortelText (plain) or
/// CodeBlock (code). `pieces` are what a text with code shows, in order: its code segments
/// and its other segments trimmed, blank ones left out; empty for a text without code.
class MessageTextSegments : public QObject {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QString text READ text WRITE setText NOTIFY changed)
    Q_PROPERTY(bool hasCode READ hasCode NOTIFY changed)
    Q_PROPERTY(QVariantList segments READ segments NOTIFY changed)
    Q_PROPERTY(QVariantList pieces READ pieces NOTIFY changed)

public:
    explicit MessageTextSegments(QObject* parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString& text);
    bool hasCode() const { return m_hasCode; }
    QVariantList segments() const { return m_segments; }
    QVariantList pieces() const { return m_pieces; }

signals:
    void changed();

private:
    QString m_text;
    bool m_hasCode = false;
    QVariantList m_segments;
    QVariantList m_pieces;
};
