#include "features/contacts/domain/contact.h"

#include "core/result/text_form.h"
#include "core/text/ecma_text.h"

#include <QHash>

QString Contact::effectiveName() const
{
    const QString trimmed = displayName ? EcmaText::trim(*displayName) : QString();
    return trimmed.isEmpty() ? contactName : trimmed;
}

QString Contact::toString() const
{
    const auto time = lastMsgTs ? std::optional<QString>(lastMsgTs->toString(Qt::ISODateWithMs)) : std::nullopt;
    return QStringLiteral("Contact(id: %1, ownerName: %2, contactName: %3, status: %4, displayName: %5, avatar: %6, "
                          "about: %7, unreadCount: %8, lastMsgTs: %9, requestMessage: %10)")
        .arg(QString::number(id), ownerName, contactName, ::toString(status), textForm(displayName), textForm(avatar),
             textForm(about), QString::number(unreadCount), textForm(time))
        .arg(textForm(requestMessage));
}

bool operator==(const Contact& a, const Contact& b)
{
    return a.id == b.id && a.ownerName == b.ownerName && a.contactName == b.contactName && a.status == b.status &&
           a.displayName == b.displayName && a.avatar == b.avatar && a.about == b.about &&
           a.unreadCount == b.unreadCount && a.lastMsgTs == b.lastMsgTs && a.requestMessage == b.requestMessage;
}

size_t qHash(const Contact& c, size_t seed)
{
    QtPrivate::QHashCombine combine;
    const auto optional = [](const std::optional<QString>& v) { return v ? qHash(*v) ^ 1u : size_t(0); };
    seed = combine(seed, c.id);
    seed = combine(seed, c.ownerName);
    seed = combine(seed, c.contactName);
    seed = combine(seed, int(c.status));
    seed = combine(seed, optional(c.displayName));
    seed = combine(seed, optional(c.avatar));
    seed = combine(seed, optional(c.about));
    seed = combine(seed, c.unreadCount);
    seed = combine(seed, c.lastMsgTs ? c.lastMsgTs->toMSecsSinceEpoch() : qint64(-1));
    seed = combine(seed, optional(c.requestMessage));
    return seed;
}
