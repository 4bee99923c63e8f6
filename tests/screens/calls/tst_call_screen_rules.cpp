/*
 * Checks the pure functions behind the in-call screen and the call history by feeding them plain
 * values, without any window. Most tests are pairs: a _data function fills a table and its partner
 * runs once per row. Two helpers build the calls and history entries the rules work on. Names are
 * compared in two ways, and the tables pin down which rule ignores case and which does not.
 * Geometry tests construct SelfViewGeometry from a window size, two insets and a size flag, and
 * history tests pass a fixed "today" wherever a label depends on it.
 */
#include "screens/calls/call_history_rows.h"
#include "screens/calls/call_screen_rules.h"
#include "screens/calls/self_view_geometry.h"
#include "support/harness/test_main.h"

#include <QTest>

using namespace CallScreenRules;

namespace {

// Builds a call with only the fields these rules read. The id is arbitrary, and an initiator left
// out stays nullopt, which is not the same as an empty name.
Call rulesCall(const QStringList& peers, const QStringList& active = {}, std::optional<QString> initiator = std::nullopt)
{
    Call call;
    call.id = 9;
    call.peers = peers;
    call.activePeers = active;
    call.initiatedBy = std::move(initiator);
    return call;
}

// Leaves kind and missedHighlight at their defaults; a test that depends on them has to set them
// afterwards.
CallHistoryEntry historyEntry(const QString& peer, const QDateTime& when, const QString& display = {},
                              const QString& subtitle = {})
{
    CallHistoryEntry entry;
    entry.peer = peer;
    entry.displayPeer = display;
    entry.subtitle = subtitle;
    entry.sortTime = when;
    return entry;
}

} // namespace

// The in-call screen's rules without a screen: the status line and its duration, the main
// peer, whom the engine starts with, the roster, the invite candidates, the recording
// notices; the self view's place and snapping; the call history's filter, days and icons.
class TestCallScreenRules : public QObject {
    Q_OBJECT

private slots:
    void durationText_data()
    {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << qint64(0) << "00:00";
        QTest::newRow("one second") << qint64(1) << "00:01";
        // 247 seconds are 4 minutes and 7 seconds. Minutes are padded to two digits even without
        // hours.
        QTest::newRow("minutes and seconds") << qint64(247) << "04:07";
        QTest::newRow("just under an hour") << qint64(3599) << "59:59";
        // The hour part appears only from 3600 seconds on and is not padded, while the minutes
        // behind it still are: 3725 is 3600 + 2 * 60 + 5, hence "1:02:05".
        QTest::newRow("one hour") << qint64(3600) << "1:00:00";
        QTest::newRow("hours keep no padding") << qint64(3725) << "1:02:05";
        QTest::newRow("1:02:09") << qint64(3729) << "1:02:09";
        QTest::newRow("ten hours") << qint64(36000 + 61) << "10:01:01";
        // A negative duration must not show a minus sign; it is treated as zero.
        QTest::newRow("negative counts as zero") << qint64(-5) << "00:00";
    }
    void durationText()
    {
        QFETCH(qint64, seconds);
        QFETCH(QString, text);
        QCOMPARE(formatCallDuration(seconds), text);
    }

    void statusLine_data()
    {
        QTest::addColumn<bool>("declined");
        QTest::addColumn<qint64>("elapsed");
        QTest::addColumn<bool>("isCaller");
        QTest::addColumn<RtcPhase>("phase");
        QTest::addColumn<RtcCallState>("state");
        QTest::addColumn<QString>("text");
        // The only row that yields "Chamando…": it takes the caller, the Ringing phase and a call
        // that is still connecting. Changing the role or the phase alone gives "Conectando…", as
        // the next three rows show.
        QTest::newRow("caller ringing") << false << qint64(0) << true << RtcPhase::Ringing << RtcCallState::Connecting
                                        << "Chamando…";
        QTest::newRow("caller preparing") << false << qint64(0) << true << RtcPhase::Preparing << RtcCallState::Connecting
                                          << "Conectando…";
        QTest::newRow("caller answered") << false << qint64(0) << true << RtcPhase::Connecting << RtcCallState::Connecting
                                         << "Conectando…";
        QTest::newRow("callee never rings") << false << qint64(0) << false << RtcPhase::Ringing << RtcCallState::Connecting
                                            << "Conectando…";
        // Once connected, the duration replaces the wording and the phase no longer matters: 65
        // seconds read "01:05".
        QTest::newRow("connected") << false << qint64(65) << true << RtcPhase::Connecting << RtcCallState::Connected
                                   << "01:05";
        // A decline does not touch the line while the call is connected; the duration goes on
        // showing. The flag matters only once the call has ended, where it turns "Encerrada" into
        // "Recusada".
        QTest::newRow("declined wins over nothing else") << true << qint64(3) << true << RtcPhase::Connecting
                                                         << RtcCallState::Connected << "00:03";
        // The 65 elapsed seconds are ignored here: an ended call shows a word, not its length.
        QTest::newRow("ended") << false << qint64(65) << true << RtcPhase::Connecting << RtcCallState::Ended
                               << "Encerrada";
        QTest::newRow("ended after a decline") << true << qint64(0) << true << RtcPhase::Ringing << RtcCallState::Ended
                                               << "Recusada";
    }
    void statusLine()
    {
        QFETCH(bool, declined);
        QFETCH(qint64, elapsed);
        QFETCH(bool, isCaller);
        QFETCH(RtcPhase, phase);
        QFETCH(RtcCallState, state);
        QFETCH(QString, text);
        QCOMPARE(callStatusLabel(declined, elapsed, isCaller, phase, state), text);
    }

    // In these rows "eu" is the local user. The main peer and the list the engine starts with are
    // checked together, because the second falls back on the first.
    void mainPeerAndStart_data()
    {
        QTest::addColumn<QStringList>("peers");
        QTest::addColumn<QStringList>("active");
        QTest::addColumn<QString>("initiator");
        QTest::addColumn<QString>("peer");
        QTest::addColumn<QStringList>("participants");
        // The initiator is the local user here, so it cannot be the main peer; the other
        // participant is.
        QTest::newRow("one other") << QStringList{"eu", "ana"} << QStringList{} << "eu" << "ana" << QStringList{"ana"};
        // The two results may differ: the active list decides whom the engine starts with, "bia",
        // while the main peer remains "ana".
        QTest::newRow("active peers lead") << QStringList{"eu", "ana", "bia"} << QStringList{"bia"} << "ana" << "ana"
                                           << QStringList{"bia"};
        QTest::newRow("empties and me dropped") << QStringList{"", "eu", "rui", "", "ana"} << QStringList{} << "rui"
                                                << "rui" << QStringList{"rui", "ana"};
        // With nobody but the local user in the call, the initiator stands in for both results.
        // The next row drops the initiator as well and leaves an empty name and an empty list.
        QTest::newRow("only me: the caller") << QStringList{"eu"} << QStringList{} << "ana" << "ana" << QStringList{"ana"};
        QTest::newRow("only me, no caller") << QStringList{"eu"} << QStringList{} << "" << "" << QStringList{};
        // These two rules compare names exactly, so "EU" is another person beside "eu". The roster
        // below treats its own user differently.
        QTest::newRow("another case is someone else") << QStringList{"EU", "eu"} << QStringList{} << "" << "EU"
                                                      << QStringList{"EU"};
    }
    void mainPeerAndStart()
    {
        QFETCH(QStringList, peers);
        QFETCH(QStringList, active);
        QFETCH(QString, initiator);
        QFETCH(QString, peer);
        QFETCH(QStringList, participants);
        // The table cannot hold an optional, so an empty name stands for no initiator and is
        // turned back into nullopt here.
        const Call call = rulesCall(peers, active, initiator.isEmpty() ? std::nullopt : std::optional<QString>(initiator));
        QCOMPARE(mainPeer(call, "eu"), peer);
        // The expected main peer is passed in as the fallback. It is used only when the call names
        // nobody else: {"eu"} with "ana" gives {"ana"}, with an empty name it gives nothing.
        QCOMPARE(startParticipants(call, "eu", peer), participants);
    }

    // The roster joins three sources in order: the call's own people, the engine's peers, then
    // those invited. The local user and the departed are removed regardless of case, but
    // duplicates are recognised only when spelled alike.
    void rosterRule_data()
    {
        QTest::addColumn<QStringList>("peers");
        QTest::addColumn<QStringList>("active");
        QTest::addColumn<QStringList>("enginePeers");
        QTest::addColumn<QStringList>("invited");
        QTest::addColumn<QStringList>("departed");
        QTest::addColumn<QStringList>("roster");
        QTest::newRow("participants") << QStringList{"eu", "ana"} << QStringList{} << QStringList{} << QStringList{}
                                      << QStringList{} << QStringList{"ana"};
        QTest::newRow("me in any case is left out") << QStringList{"Eu", "ana"} << QStringList{} << QStringList{}
                                                    << QStringList{} << QStringList{} << QStringList{"ana"};
        // "ana" comes from the call, the engine repeats her and adds "bia", the invited list adds
        // "rui" and repeats "bia". Each name stays at its first place, giving ana, bia, rui.
        QTest::newRow("engine and invited added, duplicates once")
            << QStringList{"eu", "ana"} << QStringList{} << QStringList{"ana", "bia"} << QStringList{"rui", "bia"}
            << QStringList{} << QStringList{"ana", "bia", "rui"};
        QTest::newRow("case differences stay separate") << QStringList{"eu", "Ana"} << QStringList{} << QStringList{"ana"}
                                                        << QStringList{} << QStringList{} << QStringList{"Ana", "ana"};
        // "ana" in the departed set removes "Ana" from the roster, although the row above keeps
        // those two spellings apart as entries.
        QTest::newRow("departed in any case leave") << QStringList{"eu", "Ana", "bia"} << QStringList{} << QStringList{}
                                                    << QStringList{} << QStringList{"ana"} << QStringList{"bia"};
        // A filled active list is used instead of the participants, not added to them, so "ana"
        // disappears although she is still listed in the call.
        QTest::newRow("active list replaces participants") << QStringList{"eu", "ana", "bia"} << QStringList{"bia"}
                                                           << QStringList{} << QStringList{} << QStringList{}
                                                           << QStringList{"bia"};
    }
    void rosterRule()
    {
        QFETCH(QStringList, peers);
        QFETCH(QStringList, active);
        QFETCH(QStringList, enginePeers);
        QFETCH(QStringList, invited);
        QFETCH(QStringList, departed);
        QFETCH(QStringList, roster);
        const QSet<QString> gone(departed.cbegin(), departed.cend());
        // The qualified name is needed: the fetched variable "roster" hides the function that the
        // using directive brings in.
        QCOMPARE(CallScreenRules::roster(rulesCall(peers, active), "eu", enginePeers, invited, gone), roster);
    }

    // The number leaves out the local user. Four others make five people, so one more fits; five
    // others make six and the control goes away.
    void addControlShowsBelowFiveOthers_data()
    {
        QTest::addColumn<int>("others");
        QTest::addColumn<bool>("shown");
        QTest::newRow("one") << 1 << true;
        QTest::newRow("three") << 3 << true;
        QTest::newRow("four") << 4 << true;
        QTest::newRow("five: six people") << 5 << false;
    }
    void addControlShowsBelowFiveOthers()
    {
        QFETCH(int, others);
        QFETCH(bool, shown);
        QCOMPARE(canAddParticipant(others), shown);
    }

    void inviteCandidatesLeaveOutWhoIsThere()
    {
        const QStringList contacts{"ana", "Bia", "eu", "rui", "zeca"};
        // All exclusions ignore case: "EU" removes "eu", "bia" removes "Bia" and "Zeca" removes
        // "zeca". The remaining contacts keep their order and spelling.
        QCOMPARE(inviteCandidates(contacts, "EU", {"bia"}, {"Zeca"}), (QStringList{"ana", "rui"}));
        QCOMPARE(inviteCandidates({}, "eu", {}, {}), QStringList());
    }

    void recordingNotices()
    {
        // Empty names and the local user are dropped, but a repeated peer is kept, so "ana"
        // appears twice. Unlike the roster, this list is not made unique.
        QCOMPARE(recordingTargets(rulesCall({"eu", "ana", "", "bia", "ana"}), "eu"), (QStringList{"ana", "bia", "ana"}));
        QCOMPARE(recordingTargets(rulesCall({"eu"}), "eu"), QStringList());
        QCOMPARE(recordingNotice(true), QStringLiteral("📹 Esta chamada está sendo gravada."));
        QCOMPARE(recordingNotice(false), QStringLiteral("🛑 A gravação foi encerrada."));
    }

    // --- Self view ------------------------------------------------------------------------

    void selfViewSnapsToTheNearestCorner_data()
    {
        QTest::addColumn<QSizeF>("window");
        QTest::addColumn<bool>("large");
        QTest::addColumn<QPointF>("released");
        QTest::addColumn<QPointF>("rest");
        const QSizeF w(1100, 720);
        QTest::newRow("centre right and low") << w << false << QPointF(500, 300) << QPointF(980, 450);
        QTest::newRow("left and high") << w << false << QPointF(400, 100) << QPointF(12, 12);
        // The small view is 108 by 148, so at (496, 286) its centre is (550, 360), exactly half of
        // 1100 by 720. A tie goes right and down; a tenth less on each axis goes left and up.
        QTest::newRow("exactly the middle goes right and down") << w << false << QPointF(496, 286) << QPointF(980, 450);
        QTest::newRow("just left of the middle") << w << false << QPointF(495.9, 285.9) << QPointF(12, 12);
        // A release outside the window needs no special handling: x 2000 counts as right and y
        // -300 as high.
        QTest::newRow("dragged past the edge") << w << false << QPointF(2000, -300) << QPointF(980, 12);
        // The large view is 144 by 196, so its right rest is 1100 - 144 - 12 = 944. Its bottom
        // rest of 402 ends at 598, the same line where the small view ends from 450.
        QTest::newRow("large, bottom right") << w << true << QPointF(980, 450) << QPointF(944, 402);
        QTest::newRow("large, bottom left") << w << true << QPointF(0, 700) << QPointF(12, 402);
    }
    void selfViewSnapsToTheNearestCorner()
    {
        QFETCH(QSizeF, window);
        QFETCH(bool, large);
        QFETCH(QPointF, released);
        QFETCH(QPointF, rest);
        const SelfViewGeometry geometry{window, 0, 0, large};
        QCOMPARE(geometry.snap(released), rest);
    }

    // Clamping keeps a free position within the same limits that snapping rests on, and changes
    // each axis on its own.
    void selfViewPlaceAndClamp_data()
    {
        QTest::addColumn<QSizeF>("window");
        QTest::addColumn<double>("top");
        QTest::addColumn<double>("bottom");
        QTest::addColumn<QPointF>("asked");
        QTest::addColumn<QPointF>("shown");
        QTest::newRow("inside stays") << QSizeF(1100, 720) << 0.0 << 0.0 << QPointF(300, 200) << QPointF(300, 200);
        QTest::newRow("kept clear of the controls") << QSizeF(1100, 720) << 0.0 << 0.0 << QPointF(300, 700)
                                                    << QPointF(300, 450);
        // A top inset of 24 moves the upper limit to 24 + 12 = 36, while the left limit stays at
        // 12. The bottom inset of 30 in the next row lifts the lower limit from 450 to 420.
        QTest::newRow("insets move the limits") << QSizeF(1100, 720) << 24.0 << 30.0 << QPointF(-50, 0)
                                                << QPointF(12, 36);
        QTest::newRow("insets at the bottom") << QSizeF(1100, 720) << 24.0 << 30.0 << QPointF(2000, 2000)
                                              << QPointF(980, 420);
        // With 100 pixels the right limit would be 100 - 108 - 12 = -20, below the left one. The
        // left limit wins, so the view starts inside the window and overflows to the right. The
        // short window follows the same rule with its top limit.
        QTest::newRow("narrow window keeps x at 12") << QSizeF(100, 720) << 0.0 << 0.0 << QPointF(40, 40)
                                                     << QPointF(12, 40);
        QTest::newRow("short window keeps y at the top") << QSizeF(1100, 200) << 0.0 << 0.0 << QPointF(40, 90)
                                                         << QPointF(40, 12);
    }
    void selfViewPlaceAndClamp()
    {
        QFETCH(QSizeF, window);
        QFETCH(double, top);
        QFETCH(double, bottom);
        QFETCH(QPointF, asked);
        QFETCH(QPointF, shown);
        const SelfViewGeometry geometry{window, top, bottom, false};
        QCOMPARE(geometry.clamp(asked), shown);
    }

    void selfViewDefaultsToTheTopRight()
    {
        // The outer parentheses keep the commas inside the braces from being read as extra
        // arguments of the QCOMPARE macro.
        QCOMPARE((SelfViewGeometry{QSizeF(1100, 720), 0, 0, false}.defaultPosition()), QPointF(980, 12));
        // Both changes act at once: the large width moves x to 944, and the top inset of 20 moves
        // y to 20 + 12 = 32.
        QCOMPARE((SelfViewGeometry{QSizeF(1100, 720), 20, 0, true}.defaultPosition()), QPointF(944, 32));
        QCOMPARE((SelfViewGeometry{QSizeF(1100, 720), 0, 0, true}.size()), QSizeF(144, 196));
    }

    // --- Call history ---------------------------------------------------------------------

    void historySearch_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("display");
        QTest::addColumn<QString>("peer");
        QTest::addColumn<QString>("subtitle");
        QTest::addColumn<bool>("matches");
        QTest::newRow("display name") << "ana" << "Ana Souza" << "asouza" << "Chamada conectada" << true;
        QTest::newRow("user name") << "ana" << "Joana" << "joana" << "" << true;
        QTest::newRow("subtitle") << "recus" << "Rui" << "rui" << "Chamada recusada" << true;
        QTest::newRow("none of the three") << "ana" << "Rui" << "rui" << "Chamada conectada" << false;
        // Spaces are trimmed from the typed text, and the empty query that remains matches every
        // entry instead of none.
        QTest::newRow("spaces only: everything") << "   " << "Rui" << "rui" << "" << true;
        QTest::newRow("upper case typed") << "  RUI " << "rui b" << "x" << "" << true;
        // The fields are searched as one text joined by spaces: "Ana Souza" and "asouza" meet as
        // "ana souza asouza", so a query may run across the border.
        QTest::newRow("across fields") << "souza asouza" << "Ana Souza" << "asouza" << "" << true;
    }
    void historySearch()
    {
        QFETCH(QString, typed);
        QFETCH(QString, display);
        QFETCH(QString, peer);
        QFETCH(QString, subtitle);
        QFETCH(bool, matches);
        // The time plays no part in matching, so the current one will do.
        const CallHistoryEntry entry = historyEntry(peer, QDateTime::currentDateTime(), display, subtitle);
        QCOMPARE(CallHistoryRows::matches(entry, CallHistoryRows::queryOf(typed)), matches);
    }

    void historyGroupsByLocalDay()
    {
        const QDate today(2026, 3, 10);
        // One minute before midnight and one minute after it are only two minutes apart, yet they
        // must land under different days.
        const QDateTime lateYesterday(today.addDays(-1), QTime(23, 59));
        const QDateTime earlyToday(today, QTime(0, 1));
        const QDateTime noonToday(today, QTime(12, 0));
        const QDateTime weekAgo(today.addDays(-8), QTime(9, 30));
        // The entries are given out of order on purpose: grouping has to sort them, newest first,
        // both across days and within one.
        const QList<CallHistoryEntry> entries{historyEntry("a", lateYesterday), historyEntry("b", weekAgo),
                                              historyEntry("c", earlyToday), historyEntry("d", noonToday)};
        const QList<CallHistoryRow> rows = CallHistoryRows::group(entries);
        // Writes the rows as short strings that compare in one go: a header becomes its label, an
        // entry its peer, and "|" marks the last entry of a day. Noon comes before 00:01, so today
        // reads "d", "c|".
        QStringList shape;
        for (const CallHistoryRow& row : rows)
            shape << (row.kind == CallHistoryRow::Kind::DayHeader
                          ? CallHistoryRows::dayLabel(row.day, today)
                          : row.entry.peer + (row.lastOfDay ? QStringLiteral("|") : QString()));
        QCOMPARE(shape, (QStringList{"Hoje", "d", "c|", "Ontem", "a|", "02/03/2026", "b|"}));
    }

    void historyGroupsUtcTimesByTheirLocalDay()
    {
        // Half past midnight is picked because east of Greenwich its UTC date is still the 9th: at
        // UTC+1 it is 23:30. Grouping by the UTC date would put the entry under the wrong day
        // there.
        const QDateTime local(QDate(2026, 3, 10), QTime(0, 30));
        const QList<CallHistoryRow> rows = CallHistoryRows::group({historyEntry("a", local.toUTC())});
        // One entry makes two rows, the day header and the entry itself, and the header comes
        // first.
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows.first().day, QDate(2026, 3, 10));
    }

    void historyDayLabels_data()
    {
        QTest::addColumn<int>("daysAgo");
        QTest::addColumn<QString>("label");
        QTest::newRow("today") << 0 << "Hoje";
        QTest::newRow("yesterday") << 1 << "Ontem";
        QTest::newRow("two days") << 2 << "08/03/2026";
        QTest::newRow("a year") << 365 << "10/03/2025";
        // A day in the future gets its plain date, so only the exact distances 0 and 1 have words.
        QTest::newRow("tomorrow") << -1 << "11/03/2026";
    }
    void historyDayLabels()
    {
        QFETCH(int, daysAgo);
        QFETCH(QString, label);
        const QDate today(2026, 3, 10);
        QCOMPARE(CallHistoryRows::dayLabel(today.addDays(-daysAgo), today), label);
    }

    void historyTitlesAndIcons_data()
    {
        QTest::addColumn<QString>("peer");
        QTest::addColumn<QString>("display");
        QTest::addColumn<QString>("subtitle");
        QTest::addColumn<bool>("highlight");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("glyph");
        QTest::newRow("completed: call received") << "ana" << "Ana" << "Chamada conectada" << false << "Ana" << "\ue0b5";
        QTest::newRow("missed") << "ana" << "Ana" << "Chamada não atendida" << true << "Ana" << "\ue0b4";
        QTest::newRow("rejected: call end") << "ana" << "Ana" << "Chamada recusada" << false << "Ana" << "\ue0b1";
        QTest::newRow("canceled: call made") << "ana" << "Ana" << "Chamada cancelada" << false << "Ana" << "\ue0b2";
        QTest::newRow("unknown: plain call") << "ana" << "Ana" << "?" << false << "Ana" << "\ue0b0";
        // Without a display name the title falls back on a general word, chosen by the "grp:"
        // prefix of the peer. The user name itself is not shown, as the next row has "Contacto"
        // and not "ana".
        QTest::newRow("group without a name") << "grp:4" << "" << "?" << false << "Grupo" << "\ue0b0";
        QTest::newRow("user without a name") << "ana" << "" << "?" << false << "Contacto" << "\ue0b0";
    }
    void historyTitlesAndIcons()
    {
        QFETCH(QString, peer);
        QFETCH(QString, display);
        QFETCH(QString, subtitle);
        QFETCH(bool, highlight);
        QFETCH(QString, title);
        QFETCH(QString, glyph);
        CallHistoryEntry entry = historyEntry(peer, QDateTime::currentDateTime(), display, subtitle);
        entry.missedHighlight = highlight;
        // The kind is worked out from the subtitle and the highlight flag, and has to be stored
        // before the glyph is asked for, since kindGlyph sees nothing but the kind. A subtitle it
        // does not recognise, such as "?", leads to the plain call glyph.
        entry.kind = CallHistoryEntry::kindOf(subtitle, highlight);
        QCOMPARE(CallHistoryRows::titleOf(entry), title);
        QCOMPARE(CallHistoryRows::kindGlyph(entry.kind), glyph);
    }
};

// Nothing above opens a window or loads QML, so the entry point without a GUI is enough.
KOVA_TEST_GUILESS_MAIN(TestCallScreenRules)
#include "tst_call_screen_rules.moc"
