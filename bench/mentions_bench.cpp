// Mention handling runs on every keystroke of the composer and for every visible message;
// these figures show what one call costs on a long message and a large group.
#include "features/chat/domain/mentions.h"

#include "common/smoke.h"

#include <benchmark/benchmark.h>

namespace {

// Keys run from membro_0 to membro_(members - 1), the same pattern longMessage() mentions, so the
// member count decides how many of its mentions are found in the map.
MentionsMap groupMap(int members)
{
    MentionsMap map;
    for (int i = 0; i < members; ++i)
        map.insert(QStringLiteral("membro_%1").arg(i), QStringLiteral("Membro Número %1").arg(i));
    return map;
}

// The 20 sentences mention membro_0, membro_7 and so on up to membro_133 (19 * 7). A 10-member map
// holds only the first two and a 500-member map holds all 20, while @Desconhecido is a key in
// neither.
QString longMessage()
{
    QString text;
    for (int i = 0; i < 20; ++i)
        text += QStringLiteral("Olá @membro_%1, veja o relatório de ontem às 10h; fale com @Desconhecido. ").arg(i * 7);
    return text;
}

QList<MentionCandidate> candidates(int n)
{
    QList<MentionCandidate> out;
    for (int i = 0; i < n; ++i)
        out.append({QStringLiteral("membro_%1").arg(i), QStringLiteral("Membro Número %1").arg(i)});
    return out;
}

void BM_SegmentarMencoes(benchmark::State& state)
{
    // Map and text are built before the loop, so only the call is timed.
    const MentionsMap map = groupMap(int(state.range(0)));
    const QString text = longMessage();
    for (auto _ : state)
        benchmark::DoNotOptimize(segmentarMencoes(text, map));
}
BENCHMARK(BM_SegmentarMencoes)->Apply(benchArgs<10, 500>);

void BM_ResolveMentionDisplay(benchmark::State& state)
{
    const MentionsMap map = groupMap(int(state.range(0)));
    const QString text = longMessage();
    for (auto _ : state)
        benchmark::DoNotOptimize(resolveMentionDisplay(text, map));
}
BENCHMARK(BM_ResolveMentionDisplay)->Apply(benchArgs<10, 500>);

void BM_IsUserMentioned(benchmark::State& state)
{
    const QString text = longMessage();
    // membro_133 is mentioned only in the last sentence, so a front-to-back search has to pass the
    // other 19 first.
    for (auto _ : state)
        benchmark::DoNotOptimize(isUserMentioned(text, QStringLiteral("membro_133")));
}
BENCHMARK(BM_IsUserMentioned);

void BM_PlainTextShortCut(benchmark::State& state)
{
    // The text has no @, so a cost that still grew with the map would show against these 500
    // members.
    const MentionsMap map = groupMap(500);
    const QString text = QStringLiteral("uma mensagem comum sem menções, de tamanho médio, como a maioria delas");
    for (auto _ : state)
        benchmark::DoNotOptimize(segmentarMencoes(text, map));
}
BENCHMARK(BM_PlainTextShortCut);

void BM_FilterMentionCandidates(benchmark::State& state)
{
    const QList<MentionCandidate> list = candidates(int(state.range(0)));
    // Every id starts with "mem", so the query rules out no candidate.
    for (auto _ : state)
        benchmark::DoNotOptimize(filterMentionCandidates(list, QStringLiteral("mem")));
}
BENCHMARK(BM_FilterMentionCandidates)->Apply(benchArgs<50, 500>);

} // namespace

BENCHMARK_MAIN();
