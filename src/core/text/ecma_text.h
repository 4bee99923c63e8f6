#pragma once

#include <QString>
#include <QStringView>

// White space and lower-casing with ECMAScript's meaning. Every text rule of the client
// (mention tokens, trimming, case-insensitive matching of user names) uses these two, so a
// name matches the same way wherever it is compared, whatever the locale.
namespace EcmaText {

/// True for the white space of ECMAScript's \s class: tab, line feed, vertical tab, form
/// feed, carriage return, space, U+00A0, U+1680, U+2000 to U+200A, U+2028, U+2029, U+202F,
/// U+205F, U+3000 and U+FEFF. U+0085 and U+180E are not white space here.
bool isWhiteSpace(char32_t c);

/// The text without leading and trailing white space (as isWhiteSpace defines it).
QString trim(QStringView text);

/// True when the text is empty or white space only.
bool isBlank(QStringView text);

/// Locale-independent full lower-casing, code point by code point: U+0130 becomes "i"
/// followed by U+0307, and a capital sigma at the end of a word becomes the final form
/// U+03C2. Lone surrogates pass unchanged.
QString toLowerCase(QStringView text);

} // namespace EcmaText
