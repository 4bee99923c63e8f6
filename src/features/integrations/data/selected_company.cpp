/*
 * Turns zero and negative ids into none, and signals only a real change, after storing it.
 */
#include "features/integrations/data/selected_company.h"

void SelectedCompany::setId(std::optional<qint64> id)
{
    if (id && *id <= 0)
        id.reset();
    if (id == m_id)
        return;
    m_id = id;
    emit changed();
}
