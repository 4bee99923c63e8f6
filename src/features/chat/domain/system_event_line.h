#pragma once

#include <QString>
#include <QStringView>

#include <optional>

/// The text of a group-event line ("__SYS:member_added|", "__SYS:member_removed|" or
/// "__SYS:group_created|" followed by plain text): what follows the prefix. Nothing when the
/// body does not start with one of them.
std::optional<QString> systemEventLineFromText(QStringView body);
