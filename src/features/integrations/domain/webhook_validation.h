#pragma once

#include <QString>

#include <optional>

/// The check of a webhook address before anything is sent.
class WebhookValidation {
public:
    /// The error text of an address, or none when it is acceptable: "URL obrigatória."
    /// (blank), "URL inválida." (not a URI, no scheme or no "//" authority), "A URL deve
    /// usar https." (another scheme, compared in lower case). The address is trimmed first.
    static std::optional<QString> validateUrl(const QString& text);
};
