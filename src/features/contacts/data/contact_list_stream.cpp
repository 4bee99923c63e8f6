/*
 * Each call stores its value before emitting, so slots read the new state; once `end` has run,
 * later calls are dropped without a signal.
 */
#include "features/contacts/data/contact_list_stream.h"

void ContactListStream::publish(QList<Contact> contacts)
{
    if (m_done)
        return;
    m_contacts = std::move(contacts);
    m_hasValue = true;
    emit changed();
}

void ContactListStream::fail(QString message)
{
    if (m_done)
        return;
    m_errorMessage = std::move(message);
    emit failed(m_errorMessage);
}

void ContactListStream::end()
{
    if (m_done)
        return;
    m_done = true;
    emit done();
}
