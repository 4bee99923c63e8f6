// Code-block cutting and language guessing on messages other users wrote.

#include "fuzz_common.h"

#include "shared/markup/code_detection.h"

// Cuts arbitrary text into message segments and checks them, then runs the language guessers,
// whose results are ignored, for crashes alone.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::startApp();
    const QString text = fuzz::text(data, size);

    const QList<MessageSegment> segments = parseMessageSegments(text);
    // Without a fence there is nothing to split.
    if (!text.contains(QLatin1String("```")))
        FUZZ_CHECK(segments.size() <= 1);
    for (const MessageSegment& segment : segments) {
        FUZZ_CHECK(segment.isCode || segment.lang.isEmpty());
        // Segments must be verbatim slices of the input.
        FUZZ_CHECK(text.contains(segment.text));
        (void)normalizeCodeLang(segment.lang);
    }
    (void)messageHasCode(text);
    (void)looksLikeUnfencedCode(text);
    (void)looksLikeSqlQueryLine(text);
    (void)guessCodeLangFromPlainText(text);
    (void)normalizeCodeLang(text);
    return 0;
}
