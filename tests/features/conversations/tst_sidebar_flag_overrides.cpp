#include "features/conversations/data/sidebar_flag_overrides.h"
#include "support/harness/test_main.h"

#include <QStringList>
#include <QTest>

#include <utility>

namespace {

Conversation pinnedUnreadConversation(qint64 id)
{
    Conversation c;
    c.id = id;
    c.type = ConversationType::dm;
    c.isPinned = true;
    c.manualUnread = true;
    c.unreadCount = 4;
    return c;
}

ConvMeta flags(bool pinned, bool archived, bool favorite, bool manualUnread, bool muted,
               std::optional<qint64> unread = std::nullopt)
{
    ConvMeta meta;
    meta.isPinned = pinned;
    meta.isArchived = archived;
    meta.isFavorite = favorite;
    meta.manualUnread = manualUnread;
    meta.isMuted = muted;
    meta.unreadOverride = unread;
    return meta;
}

/// The flags that are set, in a fixed order, with the unread override: "pinned muted unread=0";
/// "none" without flags.
QString flagsText(const std::optional<ConvMeta>& meta)
{
    if (!meta)
        return QStringLiteral("none");
    QStringList set;
    const std::pair<bool, const char*> named[] = {{meta->isPinned, "pinned"},
                                                  {meta->isArchived, "archived"},
                                                  {meta->isFavorite, "favorite"},
                                                  {meta->manualUnread, "manualUnread"},
                                                  {meta->isMuted, "muted"}};
    for (const auto& [on, name] : named)
        if (on)
            set << QString::fromLatin1(name);
    if (meta->unreadOverride)
        set << QStringLiteral("unread=%1").arg(*meta->unreadOverride);
    return set.join(QLatin1Char(' '));
}

} // namespace

// The sidebar's optimistic flags: what each action shows, how a refusal is undone and which
// conversations a refresh's flags change.
class TestSidebarFlagOverrides : public QObject {
    Q_OBJECT

private slots:
    void actionFromCurrentFlags_data()
    {
        QTest::addColumn<QString>("acao");
        QTest::addColumn<QString>("expected");
        // The conversation is pinned and marked unread, with 4 unread messages.
        QTest::newRow("pin") << "pin" << "pinned manualUnread";
        QTest::newRow("unpin") << "unpin" << "manualUnread";
        QTest::newRow("archive") << "archive" << "pinned archived manualUnread";
        QTest::newRow("unarchive") << "unarchive" << "pinned manualUnread";
        QTest::newRow("favoritar") << "favoritar" << "pinned favorite manualUnread";
        QTest::newRow("desfavoritar") << "desfavoritar" << "pinned manualUnread";
        QTest::newRow("silenciar") << "silenciar" << "pinned manualUnread muted";
        QTest::newRow("dessilenciar") << "dessilenciar" << "pinned manualUnread";
        QTest::newRow("marcar_lida") << "marcar_lida" << "pinned unread=0";
        QTest::newRow("marcar_nao_lida") << "marcar_nao_lida" << "pinned manualUnread";
        QTest::newRow("no local effect") << "custom_list_remove_item" << "none";
    }
    void actionFromCurrentFlags()
    {
        QFETCH(QString, acao);
        QFETCH(QString, expected);
        const SidebarFlagOverrides overrides;
        QCOMPARE(flagsText(overrides.forAction(pinnedUnreadConversation(7), acao)), expected);
    }

    void actionStartsFromTheOverride()
    {
        SidebarFlagOverrides overrides;
        overrides.set(7, flags(false, true, false, false, false, 0));
        // The override, not the conversation's own flags, is where the action starts; an
        // unread mark clears the unread override.
        QCOMPARE(flagsText(overrides.forAction(pinnedUnreadConversation(7), "silenciar")), "archived muted unread=0");
        QCOMPARE(flagsText(overrides.forAction(pinnedUnreadConversation(7), "marcar_nao_lida")), "archived manualUnread");
    }

    void readKeepsTheOtherFlags()
    {
        SidebarFlagOverrides overrides;
        ConversationCacheRow row;
        row.id = 3;
        row.isArchived = true;
        row.isMuted = true;
        row.manualUnread = true;
        QCOMPARE(flagsText(overrides.forRead(3, &row)), "archived muted unread=0");
        QCOMPARE(flagsText(overrides.forRead(3, nullptr)), "unread=0");
        overrides.set(3, flags(true, false, true, true, false));
        QCOMPARE(flagsText(overrides.forRead(3, &row)), "pinned favorite unread=0");
    }

    void refusedActionIsUndone()
    {
        SidebarFlagOverrides overrides;
        overrides.set(1, flags(true, false, false, false, false));
        overrides.set(1, flags(false, false, false, false, false));
        overrides.restore(1, flags(true, false, false, false, false));
        QCOMPARE(flagsText(overrides.of(1)), "pinned");

        overrides.set(2, flags(true, false, false, false, false));
        overrides.restore(2, std::nullopt);
        QCOMPARE(flagsText(overrides.of(2)), "none");
    }

    // The cache catches up: an override whose flags (and unread count, when it sets one) the
    // cached row shows goes; any difference keeps it.
    void cacheCatchesUp()
    {
        SidebarFlagOverrides overrides;
        ConversationCacheRow same;
        same.id = 5;
        same.isPinned = true;
        same.isMuted = true;
        overrides.set(5, flags(true, false, false, false, true, 0));
        ConversationCacheRow pinPending = same;
        pinPending.id = 6;
        pinPending.isPinned = false;
        overrides.set(6, flags(true, false, false, false, true));
        ConversationCacheRow stillUnread = same;
        stillUnread.id = 7;
        stillUnread.unreadCount = 3;
        overrides.set(7, flags(true, false, false, false, true, 0));
        ConversationCacheRow noOverride = same;
        noOverride.id = 8;

        for (const ConversationCacheRow& row : {same, pinPending, stillUnread, noOverride})
            overrides.settle(row);
        QCOMPARE(flagsText(overrides.of(5)), "none");
        QCOMPARE(flagsText(overrides.of(6)), "pinned muted");
        QCOMPARE(flagsText(overrides.of(7)), "pinned muted unread=0");
        QCOMPARE(flagsText(overrides.of(8)), "none");
        QCOMPARE(overrides.conversationIds().size(), 2);
    }

    void serverFlagsReplaceEveryOverride()
    {
        SidebarFlagOverrides overrides;
        overrides.set(1, flags(true, false, false, false, false));
        overrides.set(2, flags(false, false, false, false, true));
        overrides.set(4, flags(false, false, false, false, false, 0));
        const QSet<qint64> changed = overrides.replaceAll({
            {1, flags(true, false, false, false, false)}, // as shown: unchanged
            {3, flags(false, true, false, false, false)}, // new
            {4, flags(false, false, false, false, false)}, // the unread override goes
        });
        QCOMPARE(changed, (QSet<qint64>{2, 3, 4}));
        QCOMPARE(flagsText(overrides.of(2)), "none");
        QCOMPARE(flagsText(overrides.of(4)), "");
    }

    void conversationShowsTheOverride()
    {
        SidebarFlagOverrides overrides;
        ConversationCacheRow row;
        row.id = 5;
        row.unreadCount = 9;
        row.isFavorite = true;
        Conversation shown;
        overrides.applyTo(shown, row);
        QCOMPARE(shown.unreadCount, 9);
        QVERIFY(shown.isFavorite);

        overrides.set(5, flags(true, false, false, false, false));
        overrides.applyTo(shown, row);
        QCOMPARE(shown.unreadCount, 9); // no unread override: the cached count
        QVERIFY(shown.isPinned);
        QVERIFY(!shown.isFavorite);

        overrides.set(5, flags(true, false, false, false, false, 0));
        overrides.applyTo(shown, row);
        QCOMPARE(shown.unreadCount, 0);
    }
};

KOVA_TEST_APPLESS_MAIN(TestSidebarFlagOverrides)
#include "tst_sidebar_flag_overrides.moc"
