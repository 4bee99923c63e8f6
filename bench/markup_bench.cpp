// The chat text rules run on whatever other users send. These figures feed them hostile
// input (nested quotes, comment openers, escapes, unpaired signs) and show that the time per
// MiB stays flat as the input grows (1 MiB against 4 MiB): every pass is linear.
#include "shared/markup/code_detection.h"
#include "shared/markup/code_highlighter.h"
#include "shared/markup/links_in_text.h"
#include "shared/markup/vortel_spans.h"

#include "common/smoke.h"

#include <benchmark/benchmark.h>

namespace {

constexpr qsizetype kMiB = 1024 * 1024;

QString repeatedTo(const QString& unit, qsizetype bytes)
{
    QString text;
    text.reserve(bytes / 2 + unit.size());
    while (text.size() * 2 < bytes)
        text += unit;
    return text;
}

// Nested quotes of every kind, comment openers that never close, escapes before quotes
// and line ends, tag openers and triple quotes.
QString hostileCode(qsizetype bytes)
{
    return repeatedTo(QStringLiteral("\"'`\\\"\\'/*<!--\"\"\"'''#--//\\\\\\\n<a b='\"x\\"), bytes);
}

void reportPerMiB(benchmark::State& state, qsizetype bytes)
{
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes);
    state.counters["s_per_MiB"] = benchmark::Counter(double(bytes) / kMiB,
                                                     benchmark::Counter::kIsIterationInvariantRate |
                                                         benchmark::Counter::kInvert);
}

void BM_HighlightHostileCode(benchmark::State& state, const char* language)
{
    const qsizetype bytes = state.range(0) * kMiB;
    const QString code = hostileCode(bytes);
    const QString id = QString::fromLatin1(language);
    for (auto _ : state)
        benchmark::DoNotOptimize(highlightCode(code, id));
    reportPerMiB(state, bytes);
}
BENCHMARK_CAPTURE(BM_HighlightHostileCode, cpp, "cpp")->Apply(benchArgs<1, 4>)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_HighlightHostileCode, python, "python")->Apply(benchArgs<1, 4>)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_HighlightHostileCode, php, "php")->Apply(benchArgs<1, 4>)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_HighlightHostileCode, xml, "xml")->Apply(benchArgs<1, 4>)->Unit(benchmark::kMillisecond);

void BM_MarkupUnpairedSigns(benchmark::State& state)
{
    const qsizetype bytes = state.range(0) * kMiB;
    const QString text = repeatedTo(QStringLiteral("*a _b ~c `d ``` "), bytes);
    for (auto _ : state)
        benchmark::DoNotOptimize(buildVortelSpans(text));
    reportPerMiB(state, bytes);
}
BENCHMARK(BM_MarkupUnpairedSigns)->Apply(benchArgs<1, 4>)->Unit(benchmark::kMillisecond);

void BM_LinksInLongWords(benchmark::State& state)
{
    const qsizetype bytes = state.range(0) * kMiB;
    const QString text = repeatedTo(QStringLiteral("a.b-c+d%e_f"), bytes) + QStringLiteral(" www.h.io");
    for (auto _ : state)
        benchmark::DoNotOptimize(dividirEmLinks(text));
    reportPerMiB(state, bytes);
}
BENCHMARK(BM_LinksInLongWords)->Apply(benchArgs<1, 4>)->Unit(benchmark::kMillisecond);

void BM_UnfencedCodeGuess(benchmark::State& state)
{
    const qsizetype bytes = state.range(0) * kMiB;
    const QString text = repeatedTo(QStringLiteral("If x If y\n\n\n   \n"), bytes);
    for (auto _ : state) {
        benchmark::DoNotOptimize(looksLikeUnfencedCode(text));
        benchmark::DoNotOptimize(guessCodeLangFromPlainText(text));
    }
    reportPerMiB(state, bytes);
}
BENCHMARK(BM_UnfencedCodeGuess)->Apply(benchArgs<1, 4>)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
