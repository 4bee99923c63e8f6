#pragma once

#include <QObject>
#include <QString>

/// The text typed in the contacts screen's search field; empty at first.
class ContactsSearchQuery : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)

public:
    using QObject::QObject;

    const QString& text() const { return m_text; }
    void setText(const QString& text);

signals:
    void textChanged();

private:
    QString m_text;
};
