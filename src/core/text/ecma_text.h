#pragma once

#include <QString>
#include <QStringView>

// Text rules that must behave the same as the scripting-language string functions the
// server's and the other clients' text rules were written against: one white-space set
// and one lower-casing, so that a mention typed in one client resolves in every other.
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
