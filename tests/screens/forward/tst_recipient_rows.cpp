/*
 * Builds a small set of contacts and conversations, passes it to recipientRows() and compares the
 * rows it returns, flattened to short texts so that a whole list fits in one table cell. The table
 * varies the query, the groups switch, the excluded names and the frequent ids over the same
 * sample. A last test reads the fields that the texts leave out.
 */
#include "core/conversation/dm_conversation_id.h"
#include "screens/forward/recipient_rows.h"
#include "support/harness/test_main.h"

#include <QTest>

namespace {

// An empty display name or a time of 0 leaves the field untouched, which gives the rows a contact
// with no display name or no last message to cope with.
Contact recipientContact(const QString& user, const QString& display, qint64 lastMs)
{
    Contact c;
    c.contactName = user;
    if (!display.isEmpty())
        c.displayName = display;
    if (lastMs > 0)
        c.lastMsgTs = QDateTime::fromMSecsSinceEpoch(lastMs);
    return c;
}

// A time of 0 leaves the group without a last message, and such a group is expected at the end of
// the list.
Conversation recipientGroup(qint64 id, const QString& title, qint64 lastMs, bool archived = false)
{
    Conversation g;
    g.id = id;
    g.type = ConversationType::group;
    g.title = title;
    g.isArchived = archived;
    if (lastMs > 0)
        g.lastMessageAt = QDateTime::fromMSecsSinceEpoch(lastMs);
    return g;
}

// Latest first, the sample reads carla 5000, group 7 at 4000, ana 3000, bruno 1000, then group 9
// without a time. The archived group 8 has the highest time, 9000, so it would head the list if it
// were not left out.
RecipientListInput recipientSample()
{
    RecipientListInput input;
    input.contacts = {recipientContact("ana", "Ana Souza", 3000), recipientContact("bruno", "", 1000),
                      recipientContact("carla", "Carla <b>Dias</b>", 5000)};
    // Ana is here both as a contact and as a direct conversation, and must still give one row.
    Conversation dm;
    dm.id = dmConversationId(u"ana");
    dm.type = ConversationType::dm;
    dm.title = QStringLiteral("Ana Souza");
    input.conversations = {recipientGroup(7, "Equipe", 4000), recipientGroup(8, "Arquivo morto", 9000, true), dm,
                           recipientGroup(9, "Família", 0)};
    return input;
}

// Each row as "<key>|<title>|<subtitle>", headers as "# <title>".
QStringList recipientRowTexts(const QList<RecipientRow>& rows)
{
    QStringList out;
    for (const RecipientRow& row : rows)
        out << (row.kind == RecipientRow::Kind::header ? QStringLiteral("# ") + row.title
                                                       : row.key + u'|' + row.title + u'|' + row.subtitle);
    return out;
}

} // namespace

// The recipients sheet's list: which targets, in which sections and order.
class TestRecipientRows : public QObject {
    Q_OBJECT

private slots:
    void rows_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<bool>("groups");
        QTest::addColumn<QStringList>("excluded");
        QTest::addColumn<QList<qint64>>("frequent");
        QTest::addColumn<QStringList>("rows");

        const QString ana = u"u:ana|Ana Souza|@ana"_qs;
        const QString bruno = u"u:bruno|bruno|@bruno"_qs;
        const QString carla = u"u:carla|Carla <b>Dias</b>|@carla"_qs;
        const QString equipe = u"g:7|Equipe|Grupo"_qs;
        const QString familia = u"g:9|Família|Grupo"_qs;
        // Frequent ids are conversation ids, so a contact is named there by the id worked out from
        // the user name.
        const qint64 anaDm = dmConversationId(u"ana");

        QTest::newRow("no frequent: no headers, latest first, archived and direct rows left out")
            << QString() << true << QStringList() << QList<qint64>() << QStringList{carla, equipe, ana, bruno, familia};
        // The given order wins over the times inside the frequent section. Id 999 belongs to no
        // target and is passed over, and a target listed there is not repeated below.
        QTest::newRow("frequent first in their order, then the recent ones")
            << QString() << true << QStringList() << QList<qint64>{7, 999, anaDm}
            << QStringList{u"# Frequentes"_qs, equipe, ana, u"# Conversas recentes"_qs, carla, bruno, familia};
        QTest::newRow("only frequent targets match: no second header")
            << u"equ"_qs << true << QStringList() << QList<qint64>{7} << QStringList{u"# Frequentes"_qs, equipe};
        // Outer blanks, leading @ signs and case are ignored, so " @@BRU " searches for "bru".
        QTest::newRow("query with @ and any case, by user name")
            << u" @@BRU "_qs << true << QStringList() << QList<qint64>() << QStringList{bruno};
        QTest::newRow("query by display name") << u"souza"_qs << true << QStringList() << QList<qint64>() << QStringList{ana};
        QTest::newRow("no match") << u"zz"_qs << true << QStringList() << QList<qint64>() << QStringList();
        // The excluded " ANA " and "Carla" still match ana and carla, so blanks and case do not
        // count in these names either.
        QTest::newRow("adding members: no groups, members left out whatever their case")
            << QString() << false << QStringList{u" ANA "_qs, u"Carla"_qs} << QList<qint64>() << QStringList{bruno};
    }
    void rows()
    {
        QFETCH(QString, query);
        QFETCH(bool, groups);
        QFETCH(QStringList, excluded);
        QFETCH(QList<qint64>, frequent);
        QFETCH(QStringList, rows);
        RecipientListInput input = recipientSample();
        input.query = query;
        input.includeGroups = groups;
        input.excludedUserNames = QSet<QString>(excluded.cbegin(), excluded.cend());
        input.frequentIds = frequent;
        QCOMPARE(recipientRowTexts(recipientRows(input)), rows);
    }

    void rowsCarryWhatTheSheetNeeds()
    {
        const QList<RecipientRow> rows = recipientRows(recipientSample());
        const RecipientRow& carla = rows.first();
        QCOMPARE(carla.userName, u"carla"_qs);
        // The sample holds no direct conversation with carla, so the id has to be derived from her
        // user name.
        QCOMPARE(carla.conversationId, dmConversationId(u"carla"));
        const RecipientRow& equipe = rows.at(1);
        QCOMPARE(equipe.kind, RecipientRow::Kind::group);
        QCOMPARE(equipe.conversationId, 7);
        // A group is addressed by its conversation id alone.
        QVERIFY(equipe.userName.isEmpty());
    }
};

KOVA_TEST_APPLESS_MAIN(TestRecipientRows)
#include "tst_recipient_rows.moc"
