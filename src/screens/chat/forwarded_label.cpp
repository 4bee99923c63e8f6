#include "forwarded_label.h"

#include "core/text/sanitize.h"

std::optional<ForwardedLabel> ForwardedLabel::of(const Message& message)
{
    const QString origin = message.forwardedFrom.value_or(QString()).trimmed();
    if (origin.isEmpty())
        return std::nullopt;
    const QStringList pieces = origin.split(QStringLiteral("||"));
    QString name = pieces.value(0).trimmed();
    const QString group = pieces.size() >= 2 ? pieces.at(1).trimmed() : QString();
    const QString displayName = message.forwardedFromDisplayName.value_or(QString()).trimmed();
    if (!displayName.isEmpty())
        name = displayName;

    ForwardedLabel label;
    label.firstLine = sanitizeForText(name.isEmpty() ? QStringLiteral("Encaminhada")
                                                     : QStringLiteral("Encaminhada de: ") + name);
    if (!group.isEmpty())
        label.groupLine = sanitizeForText(QStringLiteral("Grupo: ") + group);
    return label;
}
