#pragma once

#include "platform/links/url_opener.h"

#include <QString>

#include <memory>
#include <optional>

/// The one way the client opens a link from chat text, a link preview or a bot button.
/// Only http and https addresses with a host, and mailto addresses, reach the system's
/// handler; anything else (javascript:, file:, data:, custom schemes, text that is no
/// address) is refused with the same text as a failure of the system.
class LinkOpener {
public:
    explicit LinkOpener(std::shared_ptr<UrlOpener> system);

    /// The text to show when the link could not be opened: "Não foi possível abrir o link."
    static QString failureText();

    /// Whether the target is an address the client lets the system open.
    static bool isOpenable(const QString& target);

    /// Opens the target; nothing when it opened, otherwise failureText().
    std::optional<QString> open(const QString& target);

private:
    std::shared_ptr<UrlOpener> m_system;
};
