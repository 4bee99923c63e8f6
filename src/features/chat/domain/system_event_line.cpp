#include "features/chat/domain/system_event_line.h"

std::optional<QString> systemEventLineFromText(QStringView body)
{
    static constexpr QLatin1StringView kPrefixes[] = {
        QLatin1StringView("__SYS:member_added|"),
        QLatin1StringView("__SYS:member_removed|"),
        QLatin1StringView("__SYS:group_created|"),
    };
    for (QLatin1StringView prefix : kPrefixes)
        if (body.startsWith(prefix))
            return body.mid(prefix.size()).toString();
    return std::nullopt;
}
