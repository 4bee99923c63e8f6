#pragma once

#include <QString>
#include <QStringView>

#include <optional>

/// The first web address of a text, or none: "http://" or "https://" in any letter case,
/// then every following character up to white space, "<", ">", "[", "]", "(", ")", the
/// double quotation mark or the apostrophe (at least one). Punctuation that ends the
/// address, such as a final full stop or comma, stays part of it.
std::optional<QString> extrairUrlDoTexto(QStringView text);
