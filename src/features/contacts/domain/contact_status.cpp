#include "features/contacts/domain/contact_status.h"

ContactStatus contactStatusFromText(const QString& text)
{
    if (text == u"accepted")
        return ContactStatus::Accepted;
    if (text == u"declined")
        return ContactStatus::Declined;
    return ContactStatus::Pending;
}

QString contactStatusText(ContactStatus status)
{
    switch (status) {
    case ContactStatus::Accepted: return QStringLiteral("accepted");
    case ContactStatus::Declined: return QStringLiteral("declined");
    case ContactStatus::Pending: break;
    }
    return QStringLiteral("pending");
}

QString toString(ContactStatus status)
{
    return QStringLiteral("ContactStatus.") + contactStatusText(status);
}
