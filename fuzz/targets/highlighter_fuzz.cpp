// The code highlighter, for each language it knows, on code other users wrote: tokens in
// order, inside the code and not overlapping; the rich text of the block holds no markup
// but the renderer's own.

#include "fuzz_common.h"

#include "shared/markup/code_highlighter.h"
#include "shared/markup/markup_rich_text.h"

namespace {

// The first input byte is reduced modulo the length of this list, so adding, removing or moving an
// entry changes which language a stored input reaches.
const QStringList& languages()
{
    static const QStringList ids{
        QStringLiteral("javascript"),
        QStringLiteral("typescript"),
        QStringLiteral("python"),
        QStringLiteral("sql"),
        QStringLiteral("json"),
        QStringLiteral("bash"),
        QStringLiteral("xml"),
        QStringLiteral("cpp"),
        QStringLiteral("c"),
        QStringLiteral("csharp"),
        QStringLiteral("java"),
        QStringLiteral("kotlin"),
        QStringLiteral("go"),
        QStringLiteral("php"),
        QStringLiteral("ruby"),
        QStringLiteral("yaml"),
        QStringLiteral("vbnet"),
        QStringLiteral("text"),
    };
    return ids;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::startApp();
    if (size < 1)
        return 0;
    // With 18 languages, a first byte of 20 gives index 2, "python". The reference stays valid
    // because the list is static.
    const QString& language = languages().at(data[0] % languages().size());
    const QString code = fuzz::text(data + 1, size - 1);

    const QList<CodeToken> tokens = highlightCode(code, language);
    // The exclusive end of the previous token. After a token covering 0 to 3 the next may start at
    // 3, but a start at 2 is an overlap and fails.
    qsizetype end = 0;
    for (const CodeToken& token : tokens) {
        FUZZ_CHECK(token.start >= end);
        FUZZ_CHECK(token.length > 0);
        FUZZ_CHECK(token.start + token.length <= code.size());
        end = token.start + token.length;
    }
    (void)codeHighlighterKnows(language);

    const QString rich = codeToRichText(code, tokens);
    // The opening tags are listed with their attribute, so a bare "<span>" is not among the
    // accepted ones. A "<" from the code that reached the rich text unescaped would still be there
    // after the removal.
    const QString stripped = fuzz::withoutTags(rich, {QStringLiteral("<pre style=\""), QStringLiteral("</pre>"), QStringLiteral("<span style=\""), QStringLiteral("</span>"), QStringLiteral("<br/>")});
    if (stripped.contains(QLatin1Char('<')) || stripped.contains(QLatin1Char('>')))
        fuzz::fail("markup beyond the renderer's own tags", rich);
    return 0;
}
