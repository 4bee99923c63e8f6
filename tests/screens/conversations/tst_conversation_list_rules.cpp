/*
 * Calls the conversation list's rule functions directly on conversations and lists built by hand
 * and compares what they return; no page, server or clock takes part. A function ending in _data
 * fills a table, and Qt Test runs the function of the same name once per row, which fetches the
 * columns by name, so names and types must agree between the two. Labels and messages are compared
 * as complete texts, so a change of wording in the rules has to be made here as well.
 */
#include "features/conversations/domain/sidebar_action_exception.h"
#include "screens/conversations/conversation_list_rules.h"
#include "core/errors/app_exception.h"
#include "support/harness/test_main.h"
#include "support/harness/test_metatypes.h"

#include <QTest>

using namespace conversation_list;

// addColumn and QFETCH carry values through QMetaType, so these types must be declared to it. A
// QList of a declared type needs no line of its own.
Q_DECLARE_METATYPE(ListFilter)
Q_DECLARE_METATYPE(Conversation)
Q_DECLARE_METATYPE(AddItemFailure)

namespace {

// The id comes from the peer's hash, so the same peer gets the same id. The mask clears the upper
// bits and keeps the number from being negative. No test compares it, because direct conversations
// are named by peer, as in "dm:bia". An empty preview leaves lastPreview at its default.
Conversation listRulesDm(const QString& peer, const QString& title, const QString& preview = {})
{
    Conversation c;
    c.id = qHash(peer) & 0x7fffffff;
    c.type = ConversationType::dm;
    c.peer = peer;
    c.title = title;
    if (!preview.isEmpty())
        c.lastPreview = preview;
    return c;
}

// Takes the id from the caller, since lists refer to a group by it: id 3 is "group:3". The peer
// stays unset.
Conversation listRulesGroup(qint64 id, const QString& title, const QString& preview = {})
{
    Conversation c;
    c.id = id;
    c.type = ConversationType::group;
    c.title = title;
    if (!preview.isEmpty())
        c.lastPreview = preview;
    return c;
}

// Keeps the order of the entries, so comparing the result checks their order as well as their
// presence.
QStringList keysOf(const QList<SheetEntry>& entries)
{
    QStringList keys;
    for (const SheetEntry& e : entries)
        keys << e.key;
    return keys;
}

} // namespace

// The rules of the conversation list: search, filters, chips, badges, menus and reports.
class TestConversationListRules : public QObject {
    Q_OBJECT

private slots:
    // A chip is selected when it is the current filter. Tudo also needs that no custom list is
    // active, while the other chips take no notice of one.
    void chipSelection_data()
    {
        QTest::addColumn<ListFilter>("chip");
        QTest::addColumn<ListFilter>("current");
        QTest::addColumn<std::optional<qint64>>("active");
        QTest::addColumn<bool>("selected");
        const std::optional<qint64> none;
        const std::optional<qint64> list = 4;
        QTest::newRow("Tudo with tudo and no list") << ListFilter::tudo << ListFilter::tudo << none << true;
        QTest::newRow("Tudo is not selected while a list is active") << ListFilter::tudo << ListFilter::tudo << list << false;
        QTest::newRow("Tudo with another filter") << ListFilter::tudo << ListFilter::grupos << none << false;
        QTest::newRow("Não lidas when current") << ListFilter::naoLidas << ListFilter::naoLidas << none << true;
        QTest::newRow("Não lidas stays selected beside a list") << ListFilter::naoLidas << ListFilter::naoLidas << list << true;
        QTest::newRow("Grupos when not current") << ListFilter::grupos << ListFilter::tudo << none << false;
        QTest::newRow("Favoritos when current") << ListFilter::favoritos << ListFilter::favoritos << none << true;
    }
    void chipSelection()
    {
        QFETCH(ListFilter, chip);
        QFETCH(ListFilter, current);
        QFETCH(std::optional<qint64>, active);
        QFETCH(bool, selected);
        QCOMPARE(filterChipSelected(chip, current, active), selected);
    }

    void filterNames()
    {
        // The text form carries a prefix and is not the name that filterFromName reads back. That
        // pair is checked in the loop, where each of the four filters must survive the way to its
        // name and back.
        QCOMPARE(filterTextForm(ListFilter::naoLidas), u"_ListFilter.naoLidas"_qs);
        QCOMPARE(filterLabel(ListFilter::naoLidas), u"Não lidas"_qs);
        for (ListFilter f : {ListFilter::tudo, ListFilter::naoLidas, ListFilter::grupos, ListFilter::favoritos})
            QCOMPARE(filterFromName(filterName(f)), std::optional<ListFilter>(f));
        // An unknown name gives no filter instead of falling back to a default one, so the caller
        // has to handle the missing value.
        QCOMPARE(filterFromName(u"todas"), std::nullopt);
    }

    void searchMatch_data()
    {
        QTest::addColumn<Conversation>("conversation");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("nickname");
        QTest::addColumn<bool>("matches");
        const Conversation ana = listRulesDm("ana.souza", "Ana Souza", "Até amanhã");
        const Conversation team = listRulesGroup(7, "Equipe", "reunião às 10h");
        QTest::newRow("empty query matches all") << ana << "" << "" << true;
        QTest::newRow("blanks only match all") << ana << "   " << "" << true;
        QTest::newRow("title") << ana << "souza" << "" << true;
        QTest::newRow("capitals find the same") << ana << "SOUZA" << "" << true;
        QTest::newRow("blanks around are trimmed") << ana << "  ana  " << "" << true;
        QTest::newRow("preview") << ana << "amanhã" << "" << true;
        QTest::newRow("peer user name") << ana << "ana.s" << "" << true;
        // The nickname is handed to the match as it is, so the search finds it even when the lists
        // do not show it. "aninha" is in neither Ana's title, user name nor preview.
        QTest::newRow("nickname not shown in lists still matches") << ana << "aninha" << "Aninha" << true;
        QTest::newRow("blank nickname adds nothing") << ana << "aninha" << "   " << false;
        QTest::newRow("group found by its preview") << team << "reunião" << "" << true;
        QTest::newRow("no match") << ana << "bruno" << "" << false;
        // The title "Ana Souza" and the preview "Até amanhã" are searched as one text with a blank
        // between them, so "souza até" matches over the join. Changing the order of the parts or
        // what separates them breaks this row.
        QTest::newRow("across the joining blank") << ana << "souza até" << "" << true;
    }
    void searchMatch()
    {
        QFETCH(Conversation, conversation);
        QFETCH(QString, typed);
        QFETCH(QString, nickname);
        QFETCH(bool, matches);
        // The typed text passes through normalizedQuery first, so the rows check the two functions
        // together, trimming and ignoring of capitals included.
        QCOMPARE(matchesQuery(conversation, normalizedQuery(typed), nickname), matches);
    }

    void filters_data()
    {
        QTest::addColumn<Conversation>("conversation");
        // The four answers are matched by position with the list of filters in filters(), so both
        // must keep the same order.
        QTest::addColumn<QList<bool>>("passes"); // tudo, naoLidas, grupos, favoritos
        Conversation unread = listRulesDm("ana", "Ana");
        unread.unreadCount = 2;
        Conversation manual = listRulesDm("bia", "Bia");
        // Only the mark is set and the unread count is left alone. The filter goes by the count,
        // so this conversation passes Tudo and nothing else.
        manual.manualUnread = true;
        Conversation favourite = listRulesDm("rui", "Rui");
        favourite.isFavorite = true;
        QTest::newRow("unread count") << unread << QList<bool>{true, true, false, false};
        QTest::newRow("marked unread by hand is not Não lidas") << manual << QList<bool>{true, false, false, false};
        QTest::newRow("group") << listRulesGroup(3, "G") << QList<bool>{true, false, true, false};
        QTest::newRow("favourite") << favourite << QList<bool>{true, false, false, true};
    }
    void filters()
    {
        QFETCH(Conversation, conversation);
        QFETCH(QList<bool>, passes);
        const QList<ListFilter> all{ListFilter::tudo, ListFilter::naoLidas, ListFilter::grupos, ListFilter::favoritos};
        for (int i = 0; i < all.size(); ++i)
            QCOMPARE(passesFilter(conversation, all[i]), passes[i]);
    }

    // The count decides first. At zero a mention is ignored, and only the manual mark can give a
    // dot. Above zero a mention wins over the number, and the number is written out up to 99: 150
    // gives "@" with a mention and "99+" without.
    void badge_data()
    {
        QTest::addColumn<qint64>("count");
        QTest::addColumn<bool>("manual");
        QTest::addColumn<bool>("mentioned");
        // The kind travels as an int, so BadgeKind needs no metatype declaration.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        // A value must have exactly its column's type, so the counts are written as 0LL to fit
        // qint64; a plain 0 would be an int.
        QTest::newRow("read: nothing") << 0LL << false << false << int(BadgeKind::none) << "";
        QTest::newRow("read: never @ even in the mention set") << 0LL << false << true << int(BadgeKind::none) << "";
        QTest::newRow("manual only: a dot") << 0LL << true << false << int(BadgeKind::dot) << "";
        QTest::newRow("manual only with a stale mention: a dot") << 0LL << true << true << int(BadgeKind::dot) << "";
        QTest::newRow("one") << 1LL << false << false << int(BadgeKind::count) << "1";
        QTest::newRow("99") << 99LL << false << false << int(BadgeKind::count) << "99";
        QTest::newRow("100 is 99+") << 100LL << false << false << int(BadgeKind::count) << "99+";
        QTest::newRow("150 is 99+") << 150LL << true << false << int(BadgeKind::count) << "99+";
        QTest::newRow("mention beats the number") << 150LL << false << true << int(BadgeKind::mention) << "@";
    }
    void badge()
    {
        QFETCH(qint64, count);
        QFETCH(bool, manual);
        QFETCH(bool, mentioned);
        QFETCH(int, kind);
        QFETCH(QString, text);
        Conversation c = listRulesDm("ana", "Ana");
        c.unreadCount = count;
        c.manualUnread = manual;
        const UnreadBadge badge = unreadBadgeFor(c, mentioned);
        QCOMPARE(int(badge.kind), kind);
        QCOMPARE(badge.text, text);
    }

    void sheetEntriesPerState_data()
    {
        QTest::addColumn<Conversation>("conversation");
        QTest::addColumn<std::optional<qint64>>("active");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QString>("listsLabel");
        Conversation plain = listRulesDm("ana", "Ana");
        // Each flag turns its entry into the opposite action at the same place, for example "pin"
        // into "unpin", so the number and order of entries stay the same.
        Conversation flagged = listRulesDm("ana", "Ana");
        flagged.manualUnread = true;
        flagged.isArchived = true;
        flagged.isPinned = true;
        flagged.isFavorite = true;
        flagged.isMuted = true;
        const Conversation inTwo = listRulesDm("bia", "Bia");
        QTest::newRow("plain, no list active: six")
            << plain << std::optional<qint64>() << QStringList{"marcar_nao_lida", "archive", "pin", "favoritar", "silenciar", "listas"}
            << "Listas";
        QTest::newRow("every flag set")
            << flagged << std::optional<qint64>()
            << QStringList{"marcar_lida", "unarchive", "unpin", "desfavoritar", "dessilenciar", "listas"} << "Listas";
        // Ana is in none of the lists, yet the remove entry appears: it depends on a list being
        // active, not on the conversation being in it.
        QTest::newRow("a list active: seven")
            << plain << std::optional<qint64>(1)
            << QStringList{"marcar_nao_lida", "archive", "pin", "favoritar", "silenciar", "listas", "custom_list_remove_item"}
            << "Listas";
        QTest::newRow("in two lists") << inTwo << std::optional<qint64>()
                                      << QStringList{"marcar_nao_lida", "archive", "pin", "favoritar", "silenciar", "listas"}
                                      << "Listas (2)";
    }
    void sheetEntriesPerState()
    {
        QFETCH(Conversation, conversation);
        QFETCH(std::optional<qint64>, active);
        QFETCH(QStringList, keys);
        QFETCH(QString, listsLabel);
        // Bia is in the first two lists and not in the third, so her label is "Listas (2)"; a
        // count of all lists would give 3. Ana is in none, and then the label carries no number.
        const QList<CustomList> lists{CustomList(1, "Trabalho", {"dm:bia", "group:3"}), CustomList(2, "Casa", {"dm:bia"}),
                                      CustomList(3, "Outra", {"dm:rui"})};
        const QList<SheetEntry> entries = conversation_list::sheetEntries(conversation, active, lists);
        QCOMPARE(keysOf(entries), keys);
        // The lists entry is the sixth in every row, because the entry for an active list comes
        // after it.
        QCOMPARE(entries.at(5).label, listsLabel);
    }

    void sheetEntryTexts()
    {
        Conversation c = listRulesDm("ana", "Ana");
        // List 5 is active although no lists are passed. The remove entry still comes last, so it
        // needs the active id only and not the list itself.
        const QList<SheetEntry> entries = conversation_list::sheetEntries(c, 5, {});
        QStringList labels;
        for (const SheetEntry& e : entries)
            labels << e.label;
        QCOMPARE(labels, (QStringList{"Marcar como não lida", "Arquivar", "Fixar", "Adicionar aos favoritos",
                                      "Silenciar notificações", "Listas", "Remover desta lista"}));
    }

    void listsMenuEntries()
    {
        // The last value of each entry tells whether the conversation is in that list: the group
        // with id 3 matches the key "group:3" in the first list, and the second is empty.
        const QList<CustomList> lists{CustomList(1, "Trabalho", {"group:3"}), CustomList(2, "Casa", {})};
        const QList<ListaMenuEntry> entries = entradasDeListas(listRulesGroup(3, "Equipe"), lists);
        QCOMPARE(entries, (QList<ListaMenuEntry>{{1, "Trabalho", true}, {2, "Casa", false}}));
        QVERIFY(entradasDeListas(listRulesGroup(3, "Equipe"), {}).isEmpty());
    }

    // The filters always come first. With lists, the menu gains one entry per list, a second
    // divider and the entry for managing them; without lists, only the entry for a new list
    // follows the first divider.
    void filtersMenu_data()
    {
        QTest::addColumn<bool>("withLists");
        QTest::addColumn<QStringList>("values");
        QTest::newRow("no lists") << false
                                  << QStringList{"filter:tudo", "filter:naoLidas", "filter:grupos", "filter:favoritos", "",
                                                 "action:newList"};
        QTest::newRow("two lists") << true
                                   << QStringList{"filter:tudo", "filter:naoLidas", "filter:grupos", "filter:favoritos", "",
                                                  "list:4", "list:9", "", "action:newList", "action:manageLists"};
    }
    void filtersMenu()
    {
        QFETCH(bool, withLists);
        QFETCH(QStringList, values);
        const QList<CustomList> lists = withLists ? QList<CustomList>{CustomList(4, "A", {}, 3), CustomList(9, "B", {})}
                                                  : QList<CustomList>{};
        // List 9 is passed as the active one in both rows. Where there are no lists it matches
        // nothing, so no entry is checked, and none of the filters takes the mark in its place.
        const QList<FilterMenuEntry> entries = filtersMenuEntries(lists, 9);
        QStringList got;
        for (const FilterMenuEntry& e : entries) {
            got << e.value;
            // Holds in both directions: a divider has no value, and every entry that can be chosen
            // has one.
            QCOMPARE(e.kind == u"divider", e.value.isEmpty());
            QCOMPARE(e.checked, e.value == u"list:9");
        }
        QCOMPARE(got, values);
        QVERIFY(!entries.at(4).label.contains(u'3') || !withLists); // no counts in the menu
    }

    void listChip_data()
    {
        QTest::addColumn<qint64>("count");
        QTest::addColumn<QString>("label");
        // A count of zero is left out together with the blank before it, so the chip shows the
        // bare title and not "Trabalho 0".
        QTest::newRow("zero: bare title") << 0LL << "Trabalho";
        QTest::newRow("one") << 1LL << "Trabalho 1";
        QTest::newRow("twelve") << 12LL << "Trabalho 12";
    }
    void listChip()
    {
        QFETCH(qint64, count);
        QFETCH(QString, label);
        QCOMPARE(listChipLabel(CustomList(1, "Trabalho", {}, count)), label);
    }

    // The search decides first: with a text typed the title is the same whether or not a list is
    // active. The active list matters only when the query is empty.
    void emptyStates_data()
    {
        QTest::addColumn<bool>("queryEmpty");
        QTest::addColumn<bool>("listActive");
        QTest::addColumn<QString>("title");
        QTest::newRow("nothing yet") << true << false << "Sem conversas ainda";
        QTest::newRow("empty list") << true << true << "Esta lista ainda não tem conversas";
        QTest::newRow("search without result") << false << false << "Nenhum resultado";
        QTest::newRow("search in a list") << false << true << "Nenhum resultado";
    }
    void emptyStates()
    {
        QFETCH(bool, queryEmpty);
        QFETCH(bool, listActive);
        QFETCH(QString, title);
        QCOMPARE(emptyStateFor(queryEmpty, listActive).title, title);
    }

    void addReport_data()
    {
        QTest::addColumn<int>("added");
        QTest::addColumn<QList<AddItemFailure>>("failures");
        QTest::addColumn<QString>("text");
        const QList<AddItemFailure> none;
        // The wording changes with the number: one takes the singular, and zero takes the plural
        // just like three.
        QTest::newRow("one") << 1 << none << "1 conversa adicionada a \"Trabalho\".";
        QTest::newRow("three") << 3 << none << "3 conversas adicionadas a \"Trabalho\".";
        QTest::newRow("zero without failure") << 0 << none << "0 conversas adicionadas a \"Trabalho\".";
        // When nothing was added, only the first failure's reason is given; the second one,
        // "Outra.", does not appear.
        QTest::newRow("all failed") << 0 << QList<AddItemFailure>{{"dm:ana", "Sem permissão."}, {"dm:bia", "Outra."}}
                                    << "Não foi possível adicionar: Sem permissão.";
        // The total is the added ones plus the failed ones: 2 + 1 = 3 gives "2 de 3". The failed
        // key "dm:ana" is looked up among the labels passed in addReport() and becomes "Aninha".
        QTest::newRow("two of three, labelled")
            << 2 << QList<AddItemFailure>{{"dm:ana", "Sem permissão."}}
            << QString::fromUtf8("2 de 3 adicionadas. Falhou: Aninha — Sem permissão.");
        // Here 1 + 1 = 2, and "group:9" has no label, so the key itself stands in the message.
        QTest::newRow("no label: the key")
            << 1 << QList<AddItemFailure>{{"group:9", "Não."}} << QString::fromUtf8("1 de 2 adicionadas. Falhou: group:9 — Não.");
    }
    void addReport()
    {
        QFETCH(int, added);
        QFETCH(QList<AddItemFailure>, failures);
        QFETCH(QString, text);
        AddItemsResult result;
        result.added = added;
        result.failures = failures;
        QCOMPARE(addResultMessage(result, "Trabalho", {{"dm:ana", "Aninha"}}), text);
    }

    void listNames_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<std::optional<QString>>("name");
        // A name that is blank after trimming gives no value at all rather than an empty name, so
        // a caller can tell that there is nothing to create.
        QTest::newRow("blank") << "" << std::optional<QString>();
        QTest::newRow("only blanks") << "   " << std::optional<QString>();
        QTest::newRow("trimmed") << "  Trabalho " << std::optional<QString>("Trabalho");
    }
    void listNames()
    {
        QFETCH(QString, typed);
        QFETCH(std::optional<QString>, name);
        QCOMPARE(newListName(typed), name);
    }

    void failureTexts()
    {
        // A sidebar error is shown as its bare message, while a server error keeps its type name
        // around the message. make_exception_ptr keeps the type, which is what tells the two
        // apart.
        QCOMPARE(failureText(std::make_exception_ptr(SidebarActionException("Lista cheia."))), u"Lista cheia."_qs);
        QCOMPARE(failureText(std::make_exception_ptr(ServerException("falhou"))), u"ServerException(falhou)"_qs);
        // The leading "Exception: " is cut off and the rest stays as it is, here for a plain
        // standard exception.
        QCOMPARE(failureTextWithoutPrefix(std::make_exception_ptr(std::runtime_error("Exception: caiu"))), u"caiu"_qs);
    }
};

// The tests only call functions and compare values, so they need no window or event loop. The moc
// output is included after the class because the class is declared in this .cpp file.
KOVA_TEST_APPLESS_MAIN(TestConversationListRules)
#include "tst_conversation_list_rules.moc"
