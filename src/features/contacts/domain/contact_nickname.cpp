#include "features/contacts/domain/contact_nickname.h"

#include "core/text/ecma_text.h"

std::optional<QString> ContactNickname::displayOverride() const
{
    const QString trimmed = EcmaText::trim(nickname);
    if (trimmed.isEmpty() || !showInLists)
        return std::nullopt;
    return trimmed;
}

QJsonObject ContactNickname::toJson() const
{
    return QJsonObject{{QStringLiteral("nickname"), nickname}, {QStringLiteral("show_in_lists"), showInLists}};
}
