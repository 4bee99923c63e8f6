#include "features/contacts/data/contacts_search_query.h"

void ContactsSearchQuery::setText(const QString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    emit textChanged();
}
