/*
 * Checks how the views on a stack are compared with the entries wanted there, first as plain data
 * and then through a planner fed by a real router and navigation host. The table rows use a small
 * text notation that parse() turns into views and entries, so a row reads as stack before, stack
 * after and expected operations. The planner tests go round a loop: navigate, plan, take the
 * initial properties out of the plan, hand them back through shownFrom() as the views now shown,
 * then navigate and plan again. The host needs its router, and the planner its host, before the
 * first plan.
 */
#include "app/router/router.h"
#include "app/shell/navigation_host.h"
#include "app/shell/routed_stack_planner.h"
#include "app/shell/screen_registry.h"
#include "app/shell/stack_reconciler.h"
#include "support/harness/test_main.h"

#include <QTest>

namespace {

// One view or entry per word: "[?]key[=argument][~location][@kind]". "?" marks a view not
// built yet; the argument is the page's "id"; the kind is "default" unless given.
QList<ShownView> parse(const QString& text)
{
    // The suffixes are cut off from the right. "?chat=7~/chat/7@none" first loses the "?" (not
    // loaded), then gives the kind "none", the location "/chat/7", the id 7, and leaves "chat" as
    // the key.
    QList<ShownView> views;
    for (QString word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        ShownView view;
        // The mark counts only at the start of a word, so the "?" in "chat=7~/chat/7?x" stays part
        // of the location.
        if (word.startsWith(QLatin1Char('?'))) {
            view.loaded = false;
            word.remove(0, 1);
        }
        view.entry.pageKind = QStringLiteral("default");
        // The kind has to go first, or the location would swallow it. It is cut at the first "@",
        // so neither a key nor a location in a row may contain one.
        if (const qsizetype at = word.indexOf(QLatin1Char('@')); at >= 0) {
            view.entry.pageKind = word.mid(at + 1);
            word.truncate(at);
        }
        // The location is taken before the argument, so that a "=" inside a location is not
        // mistaken for the one after the key.
        if (const qsizetype tilde = word.indexOf(QLatin1Char('~')); tilde >= 0) {
            view.entry.location = word.mid(tilde + 1);
            word.truncate(tilde);
        }
        if (const qsizetype eq = word.indexOf(QLatin1Char('=')); eq >= 0) {
            // Stored as a number; text that is not a number would become 0 without a complaint.
            view.entry.arguments.insert(QStringLiteral("id"), word.mid(eq + 1).toLongLong());
            word.truncate(eq);
        }
        view.entry.key = word;
        views << view;
    }
    return views;
}

// Reuses the view notation for wanted entries and drops the loaded flag, so a "?" in a wanted list
// has no effect.
QList<StackEntry> entries(const QString& text)
{
    QList<StackEntry> list;
    for (const ShownView& view : parse(text))
        list << view.entry;
    return list;
}

// Renames the initial properties planned for a view to the keys that plan() reads for a shown
// view. The page kind is not among the three, so the planner does not get it from this map.
QVariantMap shownFrom(const QVariantMap& properties)
{
    return {{QStringLiteral("key"), properties.value(QStringLiteral("routeKey"))},
            {QStringLiteral("arguments"), properties.value(QStringLiteral("routeArguments"))},
            {QStringLiteral("location"), properties.value(QStringLiteral("routeLocation"))}};
}

} // namespace

// How a routed stack follows the navigation host: which views stay, which receive new
// arguments, and what is pushed, replaced or popped.
class TestStackReconciler : public QObject {
    Q_OBJECT
private slots:
    // Each row gives two stacks, bottom view first, and the operations expected between them.
    // Views are kept from the bottom up to the first position where the keys differ or the view is
    // not built; what lies above that point decides between none, push, pop, replace and clear.
    void reconcile_data()
    {
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("wanted");
        QTest::addColumn<int>("keep");
        // Positions, counted from the bottom, of the kept views whose arguments or location
        // changed.
        QTest::addColumn<QList<int>>("refreshed");
        QTest::addColumn<QString>("change");
        // True when the change runs without a transition. The page on top decides: the new one for
        // a push or a replace, the old one for a pop or a clear.
        QTest::addColumn<bool>("immediate");

        const QList<int> none;
        // keep
        QTest::newRow("nothing to show") << "" << "" << 0 << none << "none" << false;
        QTest::newRow("same entries") << "shell@none home@none" << "shell@none home@none" << 2 << none << "none" << false;
        QTest::newRow("same arguments") << "home chat=7~/chat/7" << "home chat=7~/chat/7" << 2 << none << "none" << false;
        // push
        QTest::newRow("first page") << "" << "login" << 0 << none << "push" << true;
        // An empty stack is filled without a transition whatever the kind: "login" in the row
        // above has the default kind and is immediate too.
        QTest::newRow("first pages") << "" << "shell@none home@none" << 0 << none << "push" << true;
        QTest::newRow("push") << "shell@none home@none" << "shell@none home@none info" << 2 << none << "push" << false;
        QTest::newRow("push without transition") << "home" << "home contacts@none" << 1 << none << "push" << true;
        // One push covers both pages, and the kind of the new top, "info", counts. The "none" of
        // the chat beneath it does not.
        QTest::newRow("push two") << "home" << "home chat=7@none info" << 1 << none << "push" << false;
        // pop
        QTest::newRow("pop") << "home chat=7" << "home" << 1 << none << "pop" << false;
        QTest::newRow("pop without transition") << "home contacts@none" << "home" << 1 << none << "pop" << true;
        QTest::newRow("pop two") << "a b c" << "a" << 1 << none << "pop" << false;
        // The kind of the removed "b" decides, not that of the uncovered "a@none".
        QTest::newRow("pop follows the removed top") << "a@none b" << "a@none" << 1 << none << "pop" << false;
        QTest::newRow("clear") << "login" << "" << 0 << none << "clear" << false;
        QTest::newRow("clear without transition") << "shell@none" << "" << 0 << none << "clear" << true;
        // replace
        QTest::newRow("replace the top") << "home chat=7" << "home contacts" << 1 << none << "replace" << false;
        QTest::newRow("replace follows the new top") << "a b" << "a c@none" << 1 << none << "replace" << true;
        QTest::newRow("replace, removed top without transition") << "a b@none" << "a c" << 1 << none << "replace" << false;
        QTest::newRow("replace everything") << "login" << "shell@none" << 0 << none << "replace" << true;
        // "b" matches at its position but sits above a mismatch, so it is rebuilt as well.
        QTest::newRow("changed bottom rebuilds the rest") << "a b" << "c b" << 0 << none << "replace" << false;
        // Views are matched by position: the shown "b" is at 1 and the wanted one at 0, so it is
        // not reused.
        QTest::newRow("key at another position") << "a b" << "b" << 0 << none << "replace" << false;
        // The key "a" agrees, yet a view that is not loaded cannot be kept. That makes this a
        // replace of the whole stack rather than a push of "c".
        QTest::newRow("view not built yet") << "?a b" << "a b c" << 0 << none << "replace" << false;
        QTest::newRow("view not built above a kept one") << "a ?b c" << "a b c" << 1 << none << "replace" << false;
        // The kind is not part of what identifies a view, and a new kind alone does not count as
        // new arguments.
        QTest::newRow("same key, new kind") << "a b" << "a b@none" << 2 << none << "none" << false;
        // new arguments for kept views
        QTest::newRow("new arguments") << "home chat=7" << "home chat=12" << 2 << QList<int>{1} << "none" << false;
        // The id is 7 on both sides; a different location is enough for a refresh.
        QTest::newRow("new location") << "home chat=7~/chat/7" << "home chat=7~/chat/7?x" << 2 << QList<int>{1} << "none"
                                      << false;
        QTest::newRow("new arguments and a push") << "shell@none chat=7" << "shell@none chat=12 info" << 2
                                                  << QList<int>{1} << "push" << false;
        QTest::newRow("new arguments and a pop") << "a=1 b c" << "a=2" << 1 << QList<int>{0} << "pop" << false;
        // Two views stay, but "b" has the same argument as before, so only index 0 is listed.
        QTest::newRow("new arguments below a replace") << "a=1 b=1 c" << "a=2 b=1 d" << 2 << QList<int>{0} << "replace"
                                                       << false;
        // The id is equal but the key is not. The view is built anew, so it does not appear among
        // the refreshed ones.
        QTest::newRow("replaced views get none") << "home chat=7" << "home call=7" << 1 << none << "replace" << false;
        QTest::newRow("several kept views") << "a=1 b=1 c=1" << "a=2 b=1 c=3" << 3 << QList<int>{0, 2} << "none" << false;
    }

    void reconcile()
    {
        QFETCH(QString, shown);
        QFETCH(QString, wanted);
        QFETCH(int, keep);
        QFETCH(QList<int>, refreshed);
        QFETCH(QString, change);
        QFETCH(bool, immediate);

        const StackOperations ops = StackReconciler::reconcile(parse(shown), entries(wanted));
        QCOMPARE(ops.keep, keep);
        QCOMPARE(ops.refreshed, refreshed);
        QCOMPARE(stackChangeName(ops.change), change);
        QCOMPARE(ops.immediate, immediate);
    }

    // The planner reads the host's entries, builds the views' initial properties and
    // hands the kept views their new arguments.
    void plannerBuildsAndRefreshesViews()
    {
        // The chain is set up from the source on: the router goes into the host and the host into
        // the planner.
        auto router = std::make_shared<Router>(RouterSessionState::Authenticated);
        NavigationHost host;
        host.setRouter(router);
        RoutedStackPlanner planner;
        planner.setNavigation(&host);
        planner.setShellStack(true);

        router->go(QStringLiteral("/chat/7"));
        // No views are shown yet, so both entries of the stack are new and the change is a push.
        QVariantMap plan = planner.plan({});
        QCOMPARE(plan.value(QStringLiteral("change")).toString(), QStringLiteral("push"));
        // A flat list: entry i has its view's URL at 2i and its initial properties at 2i + 1. The
        // home pane is at 0 and 1, the chat at 2 and 3.
        QVariantList build = plan.value(QStringLiteral("build")).toList();
        QCOMPARE(build.size(), 4); // the home pane and the chat, each a view and its properties
        QCOMPARE(build.at(0).toUrl(), ScreenRegistry::viewFor(QStringLiteral("_ConversationsHomePane")));
        QCOMPARE(build.at(2).toUrl(), ScreenRegistry::viewFor(QStringLiteral("ChatScreen")));
        const QVariantMap home = build.at(1).toMap();
        const QVariantMap chat = build.at(3).toMap();
        QVERIFY(!home.contains(QStringLiteral("screenName"))); // only placeholders are told their screen
        QVERIFY(!chat.contains(QStringLiteral("screenName")));
        QCOMPARE(chat.value(QStringLiteral("routeLocation")).toString(), QStringLiteral("/chat/7"));
        QCOMPARE(chat.value(QStringLiteral("routeArguments")).toMap().value(QStringLiteral("conversationId")).toLongLong(), 7);
        QCOMPARE(chat.value(QStringLiteral("navigation")).value<QObject*>(), &host);

        router->go(QStringLiteral("/chat/12?peer=ana"));
        // Both views are kept, which requires the chat to have the same key for conversations 7
        // and 12. If the id were part of the key, the chat would be replaced instead of refreshed.
        plan = planner.plan({shownFrom(home), shownFrom(chat)});
        QCOMPARE(plan.value(QStringLiteral("change")).toString(), QStringLiteral("none"));
        QCOMPARE(plan.value(QStringLiteral("keep")).toInt(), 2);
        const QVariantList refreshed = plan.value(QStringLiteral("refreshed")).toList();
        QCOMPARE(refreshed.size(), 1);
        // The home pane at index 0 has nothing new, so the single refresh is for the chat at index
        // 1. Its conversation id comes from the path and its peer from the query.
        const QVariantMap refresh = refreshed.at(0).toMap();
        QCOMPARE(refresh.value(QStringLiteral("index")).toInt(), 1);
        QCOMPARE(refresh.value(QStringLiteral("location")).toString(), QStringLiteral("/chat/12?peer=ana"));
        const QVariantMap arguments = refresh.value(QStringLiteral("arguments")).toMap();
        QCOMPARE(arguments.value(QStringLiteral("conversationId")).toLongLong(), 12);
        QCOMPARE(arguments.value(QStringLiteral("peer")).toString(), QStringLiteral("ana"));
    }

    // A view leaves with the transition of the page kind it was built with, even when the
    // window has changed width class since.
    void plannerPopsWithTheKindTheViewWasBuiltWith_data()
    {
        QTest::addColumn<bool>("desktopAtBuild");
        QTest::addColumn<bool>("desktopAtPop");
        QTest::addColumn<bool>("immediate");

        // The expected value equals desktopAtBuild in each of the four rows. The two mixed rows
        // tell a planner that remembers the kind from one that looks it up again when the view
        // leaves.
        QTest::newRow("desktop") << true << true << true;
        QTest::newRow("narrow") << false << false << false;
        QTest::newRow("built narrow, popped on desktop") << false << true << false;
        QTest::newRow("built on desktop, popped narrow") << true << false << true;
    }

    void plannerPopsWithTheKindTheViewWasBuiltWith()
    {
        QFETCH(bool, desktopAtBuild);
        QFETCH(bool, desktopAtPop);
        QFETCH(bool, immediate);

        auto router = std::make_shared<Router>(RouterSessionState::Authenticated);
        NavigationHost host;
        host.setRouter(router);
        RoutedStackPlanner planner;
        planner.setNavigation(&host);
        planner.setShellStack(true);
        // Has to be set before the first plan, since that plan fixes the kind the chat is built
        // with.
        planner.setDesktop(desktopAtBuild);

        router->go(QStringLiteral("/chat/7")); // no transition on a desktop, a dialog on a narrow window
        const QVariantList build = planner.plan({}).value(QStringLiteral("build")).toList();
        QCOMPARE(build.size(), 4);

        // The width class changes while the chat is still shown, and no plan is made between this
        // and the pop.
        planner.setDesktop(desktopAtPop);
        router->go(QStringLiteral("/"));
        const QVariantMap plan = planner.plan({shownFrom(build.at(1).toMap()), shownFrom(build.at(3).toMap())});
        QCOMPARE(plan.value(QStringLiteral("change")).toString(), QStringLiteral("pop"));
        QCOMPARE(plan.value(QStringLiteral("keep")).toInt(), 1);
        QCOMPARE(plan.value(QStringLiteral("immediate")).toBool(), immediate);
    }

    // Without a host there are no wanted entries, so the one shown view is cleared and nothing is
    // built. The shown map has just a key: arguments and location may be missing.
    void plannerWithoutHostClearsTheStack()
    {
        RoutedStackPlanner planner;
        const QVariantMap plan = planner.plan({QVariantMap{{QStringLiteral("key"), QStringLiteral("a")}}});
        QCOMPARE(plan.value(QStringLiteral("change")).toString(), QStringLiteral("clear"));
        QVERIFY(plan.value(QStringLiteral("build")).toList().isEmpty());
    }
};

// The moc include has to follow because the class with Q_OBJECT is declared in a source file;
// without it the meta-object code would be missing when linking.
KOVA_TEST_MAIN(TestStackReconciler)
#include "tst_stack_reconciler.moc"
