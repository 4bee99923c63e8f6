/*
 * Checks the rules behind the group screens without a server: groups are built in memory, passed
 * to the rule functions, and the returned lists and texts are compared with table rows. The member
 * action tests share one small group, whose make-up the builder functions below vary by role,
 * permission and number of admins. The invite link is tested first as text and then once more
 * through a painted QR code, which an outside decoder reads back.
 */
#include "features/groups/domain/create_group_draft.h"
#include "features/groups/domain/group_rules.h"
#include "features/groups/domain/member_actions.h"
#include "shared/qr/qr_code.h"
#include "support/harness/test_main.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The defaults describe an accepted regular member, so a caller names just what differs from that.
Member groupRulesMember(const QString& user, MemberRole role = MemberRole::Member, bool pending = false)
{
    Member m;
    m.userName = user;
    m.displayName = user;
    m.role = role;
    m.isPending = pending;
    return m;
}

/// "ana" admin, "bia" admin (unless `oneAdmin`), "caio" member, "duda" pending member,
/// "edu" pending admin; the signed-in user's role and the remove permission as given.
Group groupRulesGroup(MemberRole myRole, bool canRemove, bool oneAdmin)
{
    Group g;
    g.id = 7;
    // The signed-in user's role is set apart from the member list. That lets a row combine, say,
    // "zeca", who is not in the list, with a role and a permission.
    g.myRole = myRole;
    g.permissions.canRemoveMembers = canRemove;
    g.members << groupRulesMember("ana", MemberRole::Admin);
    if (!oneAdmin)
        g.members << groupRulesMember("bia", MemberRole::Admin);
    g.members << groupRulesMember("caio") << groupRulesMember("duda", MemberRole::Member, true)
              << groupRulesMember("edu", MemberRole::Admin, true);
    return g;
}

// Joins the names in list order, so a single string comparison covers both which actions are
// offered and their order. No actions gives an empty string.
QString actionNames(const QList<MemberAction>& actions)
{
    QStringList names;
    for (MemberAction action : actions)
        names << memberActionName(action);
    return names.join(QLatin1Char(','));
}

} // namespace

// The rules of the group screens: the member action matrix, the wizard's limits and
// defaults, the summary line and the invite link with its QR code.
class TestGroupRules : public QObject {
    Q_OBJECT

private slots:
    void memberActions_data()
    {
        QTest::addColumn<QString>("me");
        QTest::addColumn<bool>("iAmAdmin");
        QTest::addColumn<bool>("canRemove");
        QTest::addColumn<bool>("oneAdmin");
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("contacts"); // lower-cased, comma-separated
        QTest::addColumn<QString>("actions");
        // An admin looking at others.
        QTest::newRow("admin, member not a contact") << "ana" << true << false << false << "caio" << "" << "addContact,promote,remove";
        QTest::newRow("admin, member a contact") << "ana" << true << false << false << "caio" << "caio" << "promote,remove";
        QTest::newRow("admin, other admin") << "ana" << true << false << false << "bia" << "bia" << "demote,remove";
        QTest::newRow("admin, pending contact") << "ana" << true << false << false << "duda" << "duda" << "approve,reject";
        QTest::newRow("admin, pending stranger") << "ana" << true << false << false << "duda" << "" << "addContact,approve,reject";
        // edu carries the admin role but is still pending, so the row offers approval or rejection
        // and no demotion.
        QTest::newRow("admin, pending admin not counted") << "ana" << true << false << true << "edu" << "edu" << "approve,reject";
        // The own row.
        QTest::newRow("own row, second admin present") << "ana" << true << false << false << "ana" << "" << "demote";
        // With one accepted admin, demoting herself would leave the group without an admin, so ana
        // gets no action. The pending admin edu does not count as a second one.
        QTest::newRow("own row, only admin: no menu") << "ana" << true << false << true << "ana" << "" << "";
        // "ANA" must be recognised as the row "ana"; otherwise she would be offered the actions
        // meant for other people.
        QTest::newRow("own row matched in any case") << "ANA" << true << false << true << "ana" << "" << "";
        // oneAdmin is false here, so bia is the second admin and "Ana" may demote herself, again
        // matched without case.
        QTest::newRow("only admin seen by himself via case") << "Ana" << true << false << false << "ana" << "" << "demote";
        // A member.
        QTest::newRow("member with remove, regular member") << "caio" << false << true << false << "bia" << "bia" << "";
        // The remove permission gives a non-admin just the removal of accepted regular members.
        // The rows around this one show it does not extend to the admin bia, the pending duda or
        // the user's own row.
        QTest::newRow("member with remove, other member") << "zeca" << false << true << false << "caio" << "caio" << "remove";
        QTest::newRow("member with remove, pending") << "caio" << false << true << false << "duda" << "duda" << "";
        QTest::newRow("member with remove, own row") << "caio" << false << true << false << "caio" << "" << "";
        QTest::newRow("member without remove, stranger") << "caio" << false << false << false << "ana" << "" << "addContact";
        QTest::newRow("member without remove, contact") << "caio" << false << false << false << "ana" << "ana" << "";
        // An empty user name matches no member, so caio is not taken for the own row and the sole
        // action left is adding him as a contact.
        QTest::newRow("signed out: every row a stranger") << "" << false << false << false << "caio" << "" << "addContact";
    }
    void memberActions()
    {
        QFETCH(QString, me);
        QFETCH(bool, iAmAdmin);
        QFETCH(bool, canRemove);
        QFETCH(bool, oneAdmin);
        QFETCH(QString, row);
        QFETCH(QString, contacts);
        QFETCH(QString, actions);
        const Group group = groupRulesGroup(iAmAdmin ? MemberRole::Admin : MemberRole::Member, canRemove, oneAdmin);
        Member member;
        // If no name matches, member stays default-constructed and the test would check an empty
        // person. A new row must therefore name someone the group really has; bia, for one, is
        // absent when oneAdmin is true.
        for (const Member& m : group.members)
            if (m.userName == row)
                member = m;
        QSet<QString> contactSet;
        // Splitting an empty string would otherwise yield one empty entry, and the set would hold
        // a blank contact instead of being empty.
        for (const QString& name : contacts.split(QLatin1Char(','), Qt::SkipEmptyParts))
            contactSet.insert(name);
        QCOMPARE(actionNames(memberActionsFor(group, member, me, contactSet)), actions);
    }

    void adminCountLeavesPendingAdminsOut()
    {
        // ana and bia make two, and without bia one is left. edu has the admin role in both groups
        // and is not counted while pending.
        QCOMPARE(groupAdminCount(groupRulesGroup(MemberRole::Admin, false, false)), 2);
        QCOMPARE(groupAdminCount(groupRulesGroup(MemberRole::Admin, false, true)), 1);
    }

    void titleRules_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("counter");
        QTest::newRow("empty") << "" << false << "0/40";
        // The rule and the counter measure different things: " a " is one character after trimming
        // and is refused, while the counter shows the three typed ones. " ab " has two and is
        // accepted, with 4/40 on display.
        QTest::newRow("one character padded") << " a " << false << "3/40";
        QTest::newRow("two characters padded") << " ab " << true << "4/40";
        QTest::newRow("blanks only") << "     " << false << "5/40";
        QTest::newRow("forty") << QString(40, 'x') << true << "40/40";
    }
    void titleRules()
    {
        QFETCH(QString, typed);
        QFETCH(bool, accepted);
        QFETCH(QString, counter);
        QCOMPARE(GroupRules::titleAccepted(typed), accepted);
        QCOMPARE(GroupRules::titleCounter(typed), counter);
    }

    void memberCap_data()
    {
        QTest::addColumn<int>("chosen");
        QTest::addColumn<QString>("toggle");
        QTest::addColumn<int>("after");
        QTest::newRow("first tick") << 0 << "new" << 1;
        QTest::newRow("48 and one more") << 48 << "new" << 49;
        // At 49 the selection is full: a new name leaves the list unchanged, while removing a
        // chosen one still works and gives 48.
        QTest::newRow("49: a fiftieth refused") << 49 << "new" << 49;
        QTest::newRow("49: unticking works") << 49 << "u0" << 48;
    }
    void memberCap()
    {
        QFETCH(int, chosen);
        QFETCH(QString, toggle);
        QFETCH(int, after);
        QStringList selected;
        // Fills the list with u0, u1 and so on, so "new" is not yet chosen and "u0" is, which
        // decides whether the toggle adds or removes.
        for (int i = 0; i < chosen; ++i)
            selected << QStringLiteral("u%1").arg(i);
        const QStringList next = GroupRules::toggledSelection(selected, toggle, GroupRules::kMaxNewGroupMembers);
        QCOMPARE(next.size(), after);
        // The last entry is the toggled name just when the list grew; after a refusal or a removal
        // it is one of the older names.
        if (after > chosen)
            QCOMPARE(next.last(), toggle); // joins at the end: the order of choice
    }

    void draftDefaults()
    {
        const CreateGroupDraft draft;
        QCOMPARE(draft.title, QString());
        QVERIFY(draft.memberNames.isEmpty());
        const GroupPermissions p = draft.permissions;
        QVERIFY(p.canSendMessages);
        QVERIFY(!p.canEditGroupSettings && !p.canAddMembers && !p.canRemoveMembers && !p.canInviteLinkOrQr);
        QVERIFY(!p.requireApproveMembers);
        QCOMPARE(p.approveMembersRequired, qint64(0));
        // copyWith() given a title alone must carry the permissions over unchanged.
        const CreateGroupDraft named = draft.copyWith(QStringLiteral("Time"));
        QCOMPARE(named.title, QStringLiteral("Time"));
        QCOMPARE(named.permissions, draft.permissions);
    }

    void summary_data()
    {
        QTest::addColumn<int>("members");
        QTest::addColumn<QString>("creator");
        QTest::addColumn<QString>("summary");
        QTest::newRow("none") << 0 << "" << "0 membros";
        QTest::newRow("one") << 1 << "ana" << "1 membro · Criado por ana";
        // The creator is trimmed before use. If nothing is left, as in the next row, the whole
        // "Criado por" part is dropped together with its separator.
        QTest::newRow("two, creator trimmed") << 2 << "  bia " << "2 membros · Criado por bia";
        QTest::newRow("blank creator") << 3 << "   " << "3 membros";
    }
    void summary()
    {
        QFETCH(int, members);
        QFETCH(QString, creator);
        QFETCH(QString, summary);
        Group group;
        group.createdBy = creator;
        // The first member is made pending, so the row with one member proves that pending people
        // are part of the count.
        for (int i = 0; i < members; ++i)
            group.members << groupRulesMember(QStringLiteral("m%1").arg(i), MemberRole::Member, i == 0);
        QCOMPARE(GroupRules::memberSummary(group), summary);
    }

    void inviteLink_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("token");
        QTest::addColumn<QString>("link");
        QTest::newRow("plain") << "https://chat.example" << "abc123" << "https://chat.example/g/abc123";
        QTest::newRow("base with slash") << "https://chat.example/" << "abc" << "https://chat.example/g/abc";
        // The token has to stay one path segment. Left as they are, the slash would split it and
        // the question mark and hash would start a query and a fragment, so they become %2F, %3F
        // and %23.
        QTest::newRow("slash, question, hash") << "https://chat.example" << "a/b?c#d" << "https://chat.example/g/a%2Fb%3Fc%23d";
        // The percent sign itself is encoded as %25; otherwise decoding could take it for the
        // start of an escape and not give "50% off" back.
        QTest::newRow("percent and blank") << "https://chat.example" << "50% off" << "https://chat.example/g/50%25%20off";
        // Encoding works on the UTF-8 bytes: ç is C3 A7 and ã is C3 A3, while the plain o stays.
        QTest::newRow("non-ASCII") << "https://chat.example" << "ção" << "https://chat.example/g/%C3%A7%C3%A3o";
        QTest::newRow("unreserved kept") << "https://chat.example" << "A-z_0.9~" << "https://chat.example/g/A-z_0.9~";
    }
    void inviteLink()
    {
        QFETCH(QString, base);
        QFETCH(QString, token);
        QFETCH(QString, link);
        QCOMPARE(GroupRules::inviteLink(base, token), link);
        // Takes everything after the first "/g/" and decodes it, which must return the token
        // unchanged. This holds as long as the base address has no "/g/" of its own.
        QCOMPARE(QUrl::fromPercentEncoding(link.section(QStringLiteral("/g/"), 1).toUtf8()), token);
    }

    void groupImageUrls()
    {
        // The slash at the end of the base must not be doubled, and the last argument chooses
        // between the avatar and the cover address.
        QCOMPARE(GroupRules::groupImageUrl("https://s.example/", 12, false), QStringLiteral("https://s.example/api/serve_group_avatar.php?id=12"));
        QCOMPARE(GroupRules::groupImageUrl("https://s.example", 12, true), QStringLiteral("https://s.example/api/serve_group_cover.php?id=12"));
    }

    // The code the invite page paints decodes to the exact link, awkward tokens included.
    void qrCodeDecodesToTheLink_data()
    {
        QTest::addColumn<QString>("token");
        QTest::newRow("plain") << "convite-40-2";
        QTest::newRow("slash, question, hash") << "a/b?c#d";
        // The fixed part of the link has 23 characters, so this row has to get 143 characters
        // through the code.
        QTest::newRow("long") << QString(120, 'k');
    }
    void qrCodeDecodesToTheLink()
    {
        QFETCH(QString, token);
        // Searches the PATH; without the decoder the row is skipped, since nothing else here could
        // read the image back.
        const QString zbar = QStandardPaths::findExecutable(QStringLiteral("zbarimg"));
        if (zbar.isEmpty())
            QSKIP("zbarimg is missing (scripts/setup installs zbar-tools)");
        const QString link = GroupRules::inviteLink(QStringLiteral("https://chat.example"), token);
        const QImage image = QrCode::render(link, 240);
        QVERIFY(!image.isNull());
        // The decoder reads from a file, so the image goes through a temporary directory, which is
        // removed with its contents when the test returns.
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("qr.png"));
        QVERIFY(image.save(file));
        QProcess decoder;
        // With --raw the program prints the decoded data without naming the type of code in front,
        // so its output can be compared with the link directly.
        decoder.start(zbar, {QStringLiteral("--quiet"), QStringLiteral("--raw"), file});
        // Also false when the program could not be started, so that case fails here and not at the
        // exit code.
        QVERIFY(decoder.waitForFinished(30000));
        QCOMPARE(decoder.exitCode(), 0);
        // trimmed() removes the line break that the decoder prints after the data.
        QCOMPARE(QString::fromUtf8(decoder.readAllStandardOutput()).trimmed(), link);
    }

    void qrCodeRefusesNothing()
    {
        QVERIFY(!QrCode::encode(QString()));
        QVERIFY(QrCode::render(QString(), 240).isNull());
        // The largest QR code holds 2953 bytes of such text, so 8000 characters cannot fit and
        // encode() must return nothing.
        QVERIFY(!QrCode::encode(QString(8000, 'x'))); // beyond the largest version
    }
};

KOVA_TEST_GUILESS_MAIN(TestGroupRules)
#include "tst_group_rules.moc"
