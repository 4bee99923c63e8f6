#pragma once

#include "features/contacts/domain/contact.h"

#include <QList>
#include <QObject>
#include <QString>

// A live list of contacts: the latest list, each new one announced by `changed`, a failure
// by `failed` (the last list stays), and the end by `done`.
class ContactListStream : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool hasValue READ hasValue NOTIFY changed)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY failed)

public:
    using QObject::QObject;

    /// True once a first list has arrived.
    bool hasValue() const { return m_hasValue; }
    const QList<Contact>& contacts() const { return m_contacts; }
    /// The text of the last failure; empty when there was none.
    const QString& errorMessage() const { return m_errorMessage; }
    bool isDone() const { return m_done; }

    void publish(QList<Contact> contacts);
    void fail(QString message);
    void end();

signals:
    void changed();
    void failed(const QString& message);
    void done();

private:
    QList<Contact> m_contacts;
    QString m_errorMessage;
    bool m_hasValue = false;
    bool m_done = false;
};
