#pragma once

#include <QChar>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringView>

#include <utility>

/// The few rules the highlighter knows of one language: its keywords, comments, strings,
/// directives and variables, or the tags of a markup language.
struct CodeLanguageRules {
    QSet<QString> keywords;             // lower-case when keywordsIgnoreCase
    bool keywordsIgnoreCase = false;
    QList<QString> lineComments;        // each runs to the line end
    QList<std::pair<QString, QString>> blockComments;
    QString quotes;                     // each opens a string closed by the same character
    QString multiLineQuotes;            // the quotes whose strings may span lines
    bool tripleQuotes = false;          // """ and ''' open strings that end at the same three
    QChar escape;                       // skips the character after it inside a string; null for none
    bool hashDirectives = false;        // "#" first on a line starts a directive to the line end
    QChar variableSigil;                // "$" before a name makes a variable; null for none
    bool markupTags = false;            // tags, attributes and <!-- --> comments instead of the above
};

/// The rules of a language id as normalizeCodeLang gives it, or null when the highlighter
/// does not know the language.
const CodeLanguageRules* codeLanguageRules(QStringView languageId);
