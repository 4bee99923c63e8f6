/*
 * Builds the table that tells the highlighter how each supported language writes keywords,
 * comments, strings, directives and variables. Languages with C-style comments start from cFamily
 * and then adjust the result; the others fill in a blank rule set, where a field left alone
 * switches its feature off. buildLanguageRules stores the sets by language id, and
 * codeLanguageRules builds the table on its first call and answers later calls from it. Adding a
 * language means filling a rule set completely and inserting it under the exact id that callers
 * will pass.
 */
#include "shared/markup/code_language_rules.h"

#include <QHash>

namespace {

// Adjacent literals are joined before the split, so a piece followed by another must end in a
// space: "if " "inline" gives two words, while "if" "inline" would give the single word ifinline.
// Surplus spaces are skipped, and a repeated word is stored once.
QSet<QString> keywordSet(const char* words)
{
    QSet<QString> set;
    for (const QString& word : QString::fromLatin1(words).split(QLatin1Char(' '), Qt::SkipEmptyParts))
        set.insert(word);
    return set;
}

const QString kSlashComment = QStringLiteral("//");
const QString kHashComment = QStringLiteral("#");
const std::pair<QString, QString> kSlashStarComment{QStringLiteral("/*"), QStringLiteral("*/")};

// Leaves multiLineQuotes empty, so an unclosed string stops at the line end unless the caller
// names quotes that may go further. The result is the caller's own value, free to be changed
// before it is inserted.
CodeLanguageRules cFamily(const char* words, const QString& quotes = QStringLiteral("\"'"))
{
    CodeLanguageRules rules;
    rules.keywords = keywordSet(words);
    rules.lineComments = {kSlashComment};
    rules.blockComments = {kSlashStarComment};
    rules.quotes = quotes;
    rules.escape = QLatin1Char('\\');
    return rules;
}

QHash<QString, CodeLanguageRules> buildLanguageRules()
{
    QHash<QString, CodeLanguageRules> all;

    const char* cWords = "auto break case char const continue default do double else enum extern float for goto if "
                         "inline int long register return short signed sizeof static struct switch typedef union "
                         "unsigned void volatile while bool true false NULL";
    CodeLanguageRules c = cFamily(cWords);
    // Set before the insert, which stores a copy; a later change to the local would not reach the
    // table.
    c.hashDirectives = true;
    all.insert(QStringLiteral("c"), c);

    CodeLanguageRules cpp = cFamily(
        "alignas alignof auto bool break case catch char char16_t char32_t class co_await co_return co_yield const "
        "consteval constexpr const_cast continue decltype default delete do double dynamic_cast else enum explicit "
        "export extern false final float for friend goto if inline int long mutable namespace new noexcept nullptr "
        "operator override private protected public return short signed sizeof static static_assert static_cast "
        "struct switch template this throw true try typedef typename union unsigned using virtual void volatile "
        "while");
    cpp.hashDirectives = true;
    all.insert(QStringLiteral("cpp"), cpp);
    // The lookup resolves no aliases, so the second spelling needs an entry of its own.
    all.insert(QStringLiteral("c++"), cpp);

    CodeLanguageRules csharp = cFamily(
        "abstract as async await base bool break byte case catch char class const continue decimal default "
        "delegate do double else enum event false finally float for foreach get if in int interface internal is "
        "let long namespace new null object out override private protected public readonly ref return sealed set "
        "short static string struct switch this throw true try typeof uint ulong using var virtual void while "
        "yield");
    csharp.hashDirectives = true;
    all.insert(QStringLiteral("csharp"), csharp);

    all.insert(QStringLiteral("java"),
               cFamily("abstract boolean break byte case catch char class continue default do double else enum "
                       "extends false final finally float for if implements import instanceof int interface long "
                       "new null package private protected public return short static super switch "
                       "synchronized this throw throws true try void volatile while var record"));

    all.insert(QStringLiteral("kotlin"),
               cFamily("as break class continue data do else enum false for fun if import in interface is null "
                       "object override package private protected public return sealed super this throw true try "
                       "typealias val var when while companion init lateinit suspend"));

    all.insert(QStringLiteral("go"),
               cFamily("break case chan const continue default defer else fallthrough false for func go goto if "
                       "import interface map nil package range return select struct switch true type var",
                       QStringLiteral("\"'`")));
    // Changes the entry inserted just above, through the reference that operator[] returns. The
    // key must match that entry exactly, because an unknown key would add a new one with default
    // rules. Backtick strings may now span lines, while the other two quotes still stop at the
    // line end.
    all[QStringLiteral("go")].multiLineQuotes = QStringLiteral("`");

    const char* scriptWords =
        "async await break case catch class const continue debugger default delete do else export extends false "
        "finally for from function if import in instanceof let new null of return static super switch this throw "
        "true try typeof undefined var void while yield";
    CodeLanguageRules javascript = cFamily(scriptWords, QStringLiteral("\"'`"));
    javascript.multiLineQuotes = QStringLiteral("`");
    all.insert(QStringLiteral("javascript"), javascript);
    // Copied after the backtick rule is set, so TypeScript inherits it. Adding to the copied
    // keywords leaves the stored javascript entry as it was.
    CodeLanguageRules typescript = javascript;
    typescript.keywords += keywordSet("abstract any as boolean declare enum implements interface keyof namespace "
                                      "never number private protected public readonly string type unknown");
    all.insert(QStringLiteral("typescript"), typescript);

    // With no comment openers set, slashes outside strings get no token. Property names are
    // quoted, so they are coloured as strings just like text values.
    CodeLanguageRules json;
    json.keywords = keywordSet("true false null");
    json.quotes = QStringLiteral("\"");
    json.escape = QLatin1Char('\\');
    all.insert(QStringLiteral("json"), json);

    CodeLanguageRules php = cFamily(
        "abstract and array as break case catch class clone const continue declare default do echo else elseif "
        "empty enddeclare endfor endforeach endif endswitch endwhile extends false final finally fn for foreach "
        "function global if implements include include_once instanceof interface isset list match namespace new "
        "null or print private protected public readonly require require_once return static switch throw trait "
        "true try unset use var while yield");
    // Appended, not assigned, so that "//" from cFamily keeps opening comments as well.
    php.lineComments.append(kHashComment);
    php.multiLineQuotes = QStringLiteral("\"'");
    // Applies outside strings only: the lexer consumes a string in one step, so "$name" within
    // quotes stays part of the string token.
    php.variableSigil = QLatin1Char('$');
    all.insert(QStringLiteral("php"), php);

    // Does not start from cFamily, because "//" is an operator in Python and must not open a
    // comment.
    CodeLanguageRules python;
    python.keywords = keywordSet("and as assert async await break class continue def del elif else except False "
                                 "finally for from global if import in is lambda None nonlocal not or pass raise "
                                 "return True try while with yield");
    python.lineComments = {kHashComment};
    python.quotes = QStringLiteral("\"'");
    // Lets docstrings run over several lines, while an unclosed plain string still ends with its
    // line because multiLineQuotes is empty.
    python.tripleQuotes = true;
    python.escape = QLatin1Char('\\');
    all.insert(QStringLiteral("python"), python);

    CodeLanguageRules ruby;
    ruby.keywords = keywordSet("alias and begin break case class def defined? do else elsif end ensure false for "
                               "if in module next nil not or redo rescue retry return self super then true undef "
                               "unless until when while yield");
    ruby.lineComments = {kHashComment};
    ruby.quotes = QStringLiteral("\"'`");
    ruby.escape = QLatin1Char('\\');
    all.insert(QStringLiteral("ruby"), ruby);

    CodeLanguageRules bash;
    bash.keywords = keywordSet("if then else elif fi case esac for select while until do done in function time "
                               "return exit local export readonly declare echo set unset shift source");
    bash.lineComments = {kHashComment};
    bash.quotes = QStringLiteral("\"'");
    // Both quotes may hold line feeds, so a quoted script of several lines stays one token and a
    // "#" inside it opens no comment.
    bash.multiLineQuotes = QStringLiteral("\"'");
    bash.escape = QLatin1Char('\\');
    bash.variableSigil = QLatin1Char('$');
    all.insert(QStringLiteral("bash"), bash);

    CodeLanguageRules yaml;
    // These words match in this exact case only, since keywordsIgnoreCase is off; other unquoted
    // words get no token.
    yaml.keywords = keywordSet("true false null yes no on off");
    yaml.lineComments = {kHashComment};
    yaml.quotes = QStringLiteral("\"'");
    yaml.escape = QLatin1Char('\\');
    all.insert(QStringLiteral("yaml"), yaml);

    CodeLanguageRules sql;
    sql.keywords = keywordSet(
        "add all alter and as asc between by case check column constraint create database default delete desc "
        "distinct drop else end engine exists foreign from full group having if in index inner insert into is "
        "join key left like limit not null on or order outer primary references right select set table then "
        "union unique update values view when where with");
    // The lexer lowers a word before looking it up, so SELECT and Select both find "select". A
    // keyword added to this list with a capital letter would never match.
    sql.keywordsIgnoreCase = true;
    sql.lineComments = {QStringLiteral("--")};
    sql.blockComments = {kSlashStarComment};
    // No escape is set, so a backslash is an ordinary character in a string. A doubled quote still
    // colours well: 'it''s' is read as 'it' and then 's', two string tokens side by side that
    // leave no gap.
    sql.quotes = QStringLiteral("'\"`");
    sql.multiLineQuotes = QStringLiteral("'");
    all.insert(QStringLiteral("sql"), sql);

    CodeLanguageRules vbnet;
    vbnet.keywords = keywordSet(
        "addhandler and andalso as boolean byref byte byval call case catch class const continue date decimal "
        "declare dim do double each else elseif end enum exit explicit false finally for friend function get "
        "handles if implements imports in inherits integer interface is long loop me module mybase new next not "
        "nothing object of on option optional or orelse overrides private property protected public raiseevent "
        "readonly redim return select set shared short single static step string structure sub then throw to "
        "true try typeof until variant wend while with withevents");
    vbnet.keywordsIgnoreCase = true;
    // The apostrophe opens a comment in this language, which is why it is missing from the quotes
    // below. As in SQL, there is no escape, and "a""b" becomes two adjacent strings.
    vbnet.lineComments = {QStringLiteral("'")};
    vbnet.quotes = QStringLiteral("\"");
    vbnet.hashDirectives = true;
    all.insert(QStringLiteral("vbnet"), vbnet);

    CodeLanguageRules xml;
    // Sends the lexer into its tag loop, which reads none of the other fields, so setting keywords
    // or quotes here would have no effect.
    xml.markupTags = true;
    all.insert(QStringLiteral("xml"), xml);

    return all;
}

} // namespace

const CodeLanguageRules* codeLanguageRules(QStringView languageId)
{
    // Initialised once, even when several threads make the first call together, and constant
    // afterwards. No insert can move the entries, so a returned pointer stays valid after the call
    // and the caller must not delete it. The match is exact: "cpp" is found, while "CPP" gives
    // null.
    static const QHash<QString, CodeLanguageRules> all = buildLanguageRules();
    const auto found = all.constFind(languageId.toString());
    return found == all.constEnd() ? nullptr : &found.value();
}
