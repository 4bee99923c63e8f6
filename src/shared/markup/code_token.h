#pragma once

#include <QtGlobal>

/// What a highlighted stretch of code is.
enum class CodeTokenKind { Keyword, String, Comment, Number, Directive, Variable, Tag, Attribute };

/// One highlighted stretch of code: `length` UTF-16 units from `start`.
struct CodeToken {
    qsizetype start = 0;
    qsizetype length = 0;
    CodeTokenKind kind = CodeTokenKind::Keyword;

    friend bool operator==(const CodeToken&, const CodeToken&) = default;
};
