// Chat markup and link detection on text other users wrote, through to the rich text the
// bubbles draw: that rich text holds no markup but the renderer's own (every character of
// the message escaped), and the link pieces give the text back.

#include "fuzz_common.h"

#include "shared/markup/links_in_text.h"
#include "shared/markup/markup_rich_text.h"
#include "shared/markup/vortel_spans.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::startApp();
    const QString text = fuzz::text(data, size);

    const QList<TrechoDeTexto> pieces = dividirEmLinks(text);
    QString joined;
    for (const TrechoDeTexto& piece : pieces) {
        joined += piece.texto;
        if (piece.destino)
            (void)linkTarget(piece.texto);
    }
    FUZZ_CHECK(joined == text);
    FUZZ_CHECK(!text.isEmpty() || pieces.isEmpty());

    const QList<MarkupRun> runs = withLinks(buildVortelSpans(text));
    FUZZ_CHECK(!text.isEmpty() || runs.isEmpty());
    for (const MarkupRun& run : runs)
        FUZZ_CHECK(!(run.mention && run.link));

    MarkupRichTextStyle style;
    style.linkColor = QColor(0x1a73e8);
    style.mentionColor = QColor(0x34a853);
    style.mentionsTappable = size & 1;
    const QString rich = markupRunsToRichText(runs, style);
    // Only the renderer's own tags: with them removed, no "<" or ">" is left.
    const QString stripped = fuzz::withoutTags(rich, {QStringLiteral("<span style=\""), QStringLiteral("</span>"), QStringLiteral("<a href=\"kova:run/"), QStringLiteral("</a>"), QStringLiteral("<br/>")});
    if (stripped.contains(QLatin1Char('<')) || stripped.contains(QLatin1Char('>')))
        fuzz::fail("markup beyond the renderer's own tags", rich);
    for (qsizetype i = 0; i < runs.size(); ++i)
        FUZZ_CHECK(markupRunIndexOfAnchor(markupRunAnchor(i)) == std::optional<qsizetype>(i));
    (void)markupRunIndexOfAnchor(text);
    return 0;
}
