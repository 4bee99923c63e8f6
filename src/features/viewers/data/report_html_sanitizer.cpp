/*
 * Rewrites report HTML into a small set of tags in one pass, without building a tree. sanitize()
 * finds each tag with a regular expression, copies the text between tags and rebuilds kept tags
 * from the attributes that pass the checks. While a dropped element is open, `skipping` and
 * `skipDepth` hold back everything up to its matching end tag. Inline pictures are decoded,
 * test-read and moved into the result's image list, and the markup then refers to them by key. The
 * address and style checks work on entity-decoded text, so an encoded spelling is judged like the
 * plain one.
 */
#include "features/viewers/data/report_html_sanitizer.h"

#include "core/text/sanitize.h"

#include <QBuffer>
#include <QImageReader>
#include <QRegularExpression>
#include <QSet>

namespace {

// Elements dropped with everything inside them.
const QSet<QString>& reportDroppedWithContent()
{
    static const QSet<QString> names{
        QStringLiteral("script"), QStringLiteral("style"),    QStringLiteral("iframe"),   QStringLiteral("frame"),
        QStringLiteral("frameset"), QStringLiteral("object"), QStringLiteral("embed"),    QStringLiteral("applet"),
        QStringLiteral("noscript"), QStringLiteral("template"), QStringLiteral("svg"),    QStringLiteral("math"),
        QStringLiteral("audio"),  QStringLiteral("video"),    QStringLiteral("canvas"),   QStringLiteral("select"),
        QStringLiteral("textarea"), QStringLiteral("button"), QStringLiteral("head"),     QStringLiteral("title"),
        QStringLiteral("picture"), QStringLiteral("xml"),
    };
    return names;
}

// Elements dropped with their content that draw something the simplified view cannot: the
// reader is told a part is missing.
const QSet<QString>& reportUndrawable()
{
    static const QSet<QString> names{QStringLiteral("svg"), QStringLiteral("math")};
    return names;
}

// Whether the bytes of an inline picture decode to a picture.
bool reportDecodes(const QByteArray& bytes)
{
    // Only a full read proves the picture: a header can look right while the data behind it is
    // damaged.
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return false;
    QImageReader reader(&buffer);
    return !reader.read().isNull();
}

// The stand-in for a part that cannot be drawn, as rich text.
QString reportPartFailed()
{
    return QStringLiteral("<i>") + ReportHtmlSanitizer::partFailedText().toHtmlEscaped() + QStringLiteral("</i>");
}

// Elements kept (with their allowed attributes); any other tag goes and its text stays.
const QSet<QString>& reportKeptElements()
{
    static const QSet<QString> names{
        QStringLiteral("p"),      QStringLiteral("br"),     QStringLiteral("hr"),    QStringLiteral("div"),
        QStringLiteral("span"),   QStringLiteral("h1"),     QStringLiteral("h2"),    QStringLiteral("h3"),
        QStringLiteral("h4"),     QStringLiteral("h5"),     QStringLiteral("h6"),    QStringLiteral("b"),
        QStringLiteral("strong"), QStringLiteral("i"),      QStringLiteral("em"),    QStringLiteral("u"),
        QStringLiteral("s"),      QStringLiteral("strike"), QStringLiteral("del"),   QStringLiteral("ins"),
        QStringLiteral("sub"),    QStringLiteral("sup"),    QStringLiteral("small"), QStringLiteral("big"),
        QStringLiteral("code"),   QStringLiteral("pre"),    QStringLiteral("tt"),    QStringLiteral("kbd"),
        QStringLiteral("samp"),   QStringLiteral("blockquote"), QStringLiteral("ul"), QStringLiteral("ol"),
        QStringLiteral("li"),     QStringLiteral("dl"),     QStringLiteral("dt"),    QStringLiteral("dd"),
        QStringLiteral("table"),  QStringLiteral("thead"),  QStringLiteral("tbody"), QStringLiteral("tfoot"),
        QStringLiteral("tr"),     QStringLiteral("th"),     QStringLiteral("td"),    QStringLiteral("caption"),
        QStringLiteral("a"),      QStringLiteral("img"),    QStringLiteral("font"),  QStringLiteral("center"),
        QStringLiteral("cite"),   QStringLiteral("q"),      QStringLiteral("abbr"),  QStringLiteral("address"),
        QStringLiteral("nobr"),
    };
    return names;
}

// Names are compared exactly, so both must arrive in lower case. The shared list is tried first,
// then the list of the element; an element without one keeps only the shared attributes.
bool reportKeepsAttribute(const QString& element, const QString& attribute)
{
    static const QSet<QString> everywhere{QStringLiteral("style"), QStringLiteral("align"), QStringLiteral("dir"),
                                          QStringLiteral("valign")};
    static const QSet<QString> tableCells{QStringLiteral("colspan"), QStringLiteral("rowspan"),
                                          QStringLiteral("width"),   QStringLiteral("nowrap"),
                                          QStringLiteral("bgcolor")};
    static const QSet<QString> tables{QStringLiteral("border"), QStringLiteral("cellpadding"),
                                      QStringLiteral("cellspacing"), QStringLiteral("width"),
                                      QStringLiteral("bgcolor")};
    if (everywhere.contains(attribute))
        return true;
    if (element == QLatin1String("td") || element == QLatin1String("th"))
        return tableCells.contains(attribute);
    if (element == QLatin1String("table"))
        return tables.contains(attribute);
    if (element == QLatin1String("tr"))
        return attribute == QLatin1String("bgcolor");
    if (element == QLatin1String("font"))
        return attribute == QLatin1String("color") || attribute == QLatin1String("size")
            || attribute == QLatin1String("face");
    if (element == QLatin1String("a"))
        return attribute == QLatin1String("href") || attribute == QLatin1String("name");
    if (element == QLatin1String("img"))
        return attribute == QLatin1String("width") || attribute == QLatin1String("height")
            || attribute == QLatin1String("alt");
    if (element == QLatin1String("ol"))
        return attribute == QLatin1String("start") || attribute == QLatin1String("type");
    return false;
}

QString reportAttributeText(const QString& name, const QString& value)
{
    // Escaping covers the double quote too, so a value that came in single quotes cannot end the
    // attribute early.
    return QLatin1Char(' ') + name + QStringLiteral("=\"") + value.toHtmlEscaped() + QLatin1Char('"');
}

// Numeric references go first, then "&colon;", then "&amp;". With "&amp;" last, one level is
// undone and no more: "&amp;#58;" becomes "&#58;" and stays so.
QString reportDecodeEntities(QString value)
{
    // enough to see through an address written with entities ("&#x3a;" for ":")
    static const QRegularExpression numeric(QStringLiteral("&#(x?)([0-9a-fA-F]+);?"));
    QString out;
    qsizetype last = 0;
    for (auto it = numeric.globalMatch(value); it.hasNext();) {
        const auto m = it.next();
        out += value.mid(last, m.capturedStart() - last);
        bool ok = false;
        // An "x" after "#" selects base 16: "&#x3a;" and "&#58;" both give 58, the colon.
        const uint code = m.captured(2).toUInt(&ok, m.captured(1).isEmpty() ? 10 : 16);
        // A number that does not parse, is 0 or lies past the last Unicode code point leaves
        // nothing in the output.
        if (ok && code > 0 && code < 0x110000)
            out += QString::fromUcs4(reinterpret_cast<const char32_t*>(&code), 1);
        last = m.capturedEnd();
    }
    out += value.mid(last);
    out.replace(QStringLiteral("&colon;"), QStringLiteral(":"));
    out.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    return out;
}

// Text between tags: a "<" that starts no complete tag (an unterminated one at the end)
// must not become markup for the rich-text parser.
QString reportPlainRun(QString run)
{
    // Ampersands stay untouched, so entities in the report still render: "a < b &gt; c" becomes "a
    // &lt; b &gt; c".
    return run.replace(QLatin1Char('<'), QStringLiteral("&lt;"));
}

} // namespace

bool ReportHtmlSanitizer::isSafeStyle(const QString& style)
{
    // Decoding and lower-casing come before the search, so "URL(" and "u&#114;l(" are both found.
    // A backslash is refused outright because a CSS escape could spell any of these words.
    const QString s = reportDecodeEntities(style).toLower();
    return !s.contains(QLatin1String("url(")) && !s.contains(QLatin1String("@import"))
        && !s.contains(QLatin1String("expression")) && !s.contains(QLatin1String("image-set"))
        && !s.contains(QLatin1Char('\\'));
}

bool ReportHtmlSanitizer::isDataImage(const QString& src)
{
    return reportDecodeEntities(src).trimmed().startsWith(QLatin1String("data:image/"), Qt::CaseInsensitive);
}

// Splits the address at its first comma: what stands before says how the data is encoded, what
// follows is the data. An empty payload gives empty bytes, not nothing, so the caller has to test
// for that as well.
std::optional<QByteArray> ReportHtmlSanitizer::dataImageBytes(const QString& src)
{
    const QString value = reportDecodeEntities(src).trimmed();
    if (!value.startsWith(QLatin1String("data:image/"), Qt::CaseInsensitive))
        return std::nullopt;
    const qsizetype comma = value.indexOf(QLatin1Char(','));
    if (comma < 0)
        return std::nullopt;
    const QString header = value.left(comma).toLower();
    const QByteArray payload = value.mid(comma + 1).toLatin1();
    if (header.endsWith(QLatin1String(";base64"))) {
        // Line breaks and spaces inside the data are taken out first, because strict decoding
        // would reject them. Any other foreign character makes the whole picture count as broken.
        auto decoded = QByteArray::fromBase64Encoding(payload.simplified().replace(' ', QByteArray()),
                                                      QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded)
            return std::nullopt;
        return *decoded;
    }
    // Without the base64 mark the data is percent-encoded: "%41B" gives the two bytes "AB".
    return QByteArray::fromPercentEncoding(payload);
}

ReportHtmlSanitizer::Result ReportHtmlSanitizer::sanitize(const QString& html, const QString& imageUrlPrefix)
{
    // Comments, CDATA and declarations are tried before tags, so markup inside a comment is never
    // seen as a tag. Quoted values are matched whole, which keeps the ">" in alt="a > b" from
    // ending the tag. Groups 1 to 3 are the slash of an end tag, the name and the attribute text.
    static const QRegularExpression tagRe(
        QStringLiteral("<!--.*?-->|<!\\[CDATA\\[.*?\\]\\]>|<![^>]*>|<\\?[^>]*>|<(/?)([a-zA-Z][a-zA-Z0-9:-]*)((?:[^>\"']|\"[^\"]*\"|'[^']*')*)>"),
        QRegularExpression::DotMatchesEverythingOption);
    // The value is in group 2, 3 or 4 for double quotes, single quotes or none; a bare attribute
    // such as nowrap fills none of them.
    static const QRegularExpression attrRe(
        QStringLiteral("([^\\s\"'>/=]+)(?:\\s*=\\s*(?:\"([^\"]*)\"|'([^']*)'|([^\\s\"'>]+)))?"));

    // Match positions below count in this cleaned copy, not in `html`.
    const QString text = sanitizeForText(html);
    Result result;
    QString out;
    out.reserve(text.size());
    QString skipping; // the element whose content is being dropped
    int skipDepth = 0;
    qsizetype last = 0;
    int imageCount = 0;

    for (auto it = tagRe.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (skipping.isEmpty())
            out += reportPlainRun(text.mid(last, m.capturedStart() - last));
        // Moves on even while content is being dropped; otherwise that content would be copied
        // with the next run of text.
        last = m.capturedEnd();
        if (m.captured(2).isEmpty())
            continue; // comment, doctype, processing instruction
        const bool closing = !m.captured(1).isEmpty();
        const QString name = m.captured(2).toLower();
        QString attributes = m.captured(3);
        const bool selfClosing = attributes.trimmed().endsWith(QLatin1Char('/'));

        // Only tags of the dropped element's own name count, so nesting is followed:
        // <svg><svg></svg></svg> takes the depth from 1 to 2, back to 1 and to 0, where copying
        // resumes. A self-closing tag leaves the depth as it is.
        if (!skipping.isEmpty()) {
            if (name == skipping) {
                if (closing)
                    --skipDepth;
                else if (!selfClosing)
                    ++skipDepth;
                if (skipDepth == 0)
                    skipping.clear();
            }
            continue;
        }
        if (reportDroppedWithContent().contains(name) || reportUndrawable().contains(name)) {
            // Written at the start tag only, so one drawing gives one notice and a stray end tag
            // gives none.
            if (!closing && reportUndrawable().contains(name))
                out += reportPartFailed();
            // A self-closing element has no content, and waiting for its end tag would swallow the
            // text after it.
            if (!closing && !selfClosing) {
                skipping = name;
                skipDepth = 1;
            }
            continue;
        }
        // Only the tag is lost here: "<section>abc</section>" leaves "abc".
        if (!reportKeptElements().contains(name))
            continue;
        if (closing) {
            // End tags are rebuilt from the name alone, so anything else written in them is lost.
            out += QStringLiteral("</") + name + QLatin1Char('>');
            continue;
        }

        QString kept;
        // An img has to earn its place with a readable source; other elements pass from the start.
        bool imageOk = name != QLatin1String("img");
        bool imageBroken = false;
        for (auto a = attrRe.globalMatch(attributes); a.hasNext();) {
            const QRegularExpressionMatch am = a.next();
            const QString attribute = am.captured(1).toLower();
            QString value = am.captured(2);
            // The test is for null, not empty: alt="" is a captured empty value and must not fall
            // through to the other groups.
            if (value.isNull())
                value = am.captured(3);
            if (value.isNull())
                value = am.captured(4);
            if (name == QLatin1String("img") && attribute == QLatin1String("src")) {
                if (!isDataImage(value))
                    continue; // from elsewhere: not shown, by rule
                const std::optional<QByteArray> bytes = dataImageBytes(value);
                if (bytes && !bytes->isEmpty() && reportDecodes(*bytes)) {
                    // Keys count accepted pictures only, from 0, so they match the positions in
                    // `result.images`. With the prefix "p/" the first picture's source becomes
                    // "p/0".
                    const QString key = QString::number(imageCount++);
                    result.images.append({key, *bytes});
                    kept += reportAttributeText(QStringLiteral("src"), imageUrlPrefix + key);
                    imageOk = true;
                } else {
                    imageBroken = true;
                }
                continue;
            }
            if (!reportKeepsAttribute(name, attribute))
                continue;
            // One refused part drops the whole style attribute, not just that declaration.
            if (attribute == QLatin1String("style") && !isSafeStyle(value))
                continue;
            if (attribute == QLatin1String("href")) {
                // The address is stored decoded, since reportAttributeText() escapes it again;
                // without this "&amp;" would be escaped twice.
                value = reportDecodeEntities(value).trimmed();
            }
            kept += reportAttributeText(attribute, value);
        }
        // Broken inline data earns the notice, while a picture from elsewhere or without a source
        // vanishes silently below.
        if (imageBroken && !imageOk) {
            out += reportPartFailed();
            continue;
        }
        if (!imageOk)
            continue; // a picture from anywhere else is not shown at all
        out += QLatin1Char('<') + name + kept + QLatin1Char('>');
    }
    // A dropped element that never closes takes the rest of the report with it.
    if (skipping.isEmpty())
        out += reportPlainRun(text.mid(last));
    result.html = out;
    return result;
}
