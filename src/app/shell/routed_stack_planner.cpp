/*
 * Compares the views a stack shows with the host's current entries and describes the steps that
 * turn one into the other. A call to plan converts both sides to the reconciler's types, lets it
 * decide what stays, and then writes out the refreshed arguments and the views to build. The page
 * kinds of shown views do not come from the caller but from the previous plan, so plans depend on
 * each other and on being applied in order. The setters only store and notify; they do not plan.
 */
#include "app/shell/routed_stack_planner.h"

#include "app/shell/navigation_host.h"
#include "app/shell/screen_registry.h"
#include "app/shell/stack_reconciler.h"

void RoutedStackPlanner::setNavigation(NavigationHost* navigation)
{
    if (navigation == m_navigation)
        return;
    m_navigation = navigation;
    emit navigationChanged();
}

void RoutedStackPlanner::setShellStack(bool shellStack)
{
    if (shellStack == m_shellStack)
        return;
    m_shellStack = shellStack;
    emit shellStackChanged();
}

void RoutedStackPlanner::setDesktop(bool desktop)
{
    if (desktop == m_desktop)
        return;
    m_desktop = desktop;
    emit desktopChanged();
}

QVariantList RoutedStackPlanner::entries() const
{
    // The pointer clears itself when the host is destroyed, so a planner that outlives its host
    // plans for an empty stack.
    if (!m_navigation)
        return {};
    return m_shellStack ? m_navigation->shellEntries() : m_navigation->rootEntries();
}

QVariantMap RoutedStackPlanner::plan(const QVariantList& shown)
{
    // The layout is read once per plan, so it affects only the wanted entries; kept views retain
    // the kind they were built with.
    const QString kindKey = m_desktop ? QStringLiteral("desktopPageKind") : QStringLiteral("narrowPageKind");
    const QVariantList entryMaps = entries();

    QList<StackEntry> wanted;
    wanted.reserve(entryMaps.size());
    for (const QVariant& value : entryMaps) {
        const QVariantMap entry = value.toMap();
        wanted << StackEntry{entry.value(QStringLiteral("key")).toString(),
                             entry.value(QStringLiteral("arguments")).toMap(),
                             entry.value(QStringLiteral("location")).toString(),
                             entry.value(kindKey).toString()};
    }

    QList<ShownView> views;
    views.reserve(shown.size());
    for (int i = 0; i < shown.size(); ++i) {
        const QVariant& value = shown.at(i);
        ShownView view;
        // A view not built yet still takes its place in the list, with an empty entry, so the
        // positions of the views above it stay right.
        view.loaded = value.isValid() && !value.isNull() && value.canConvert<QVariantMap>();
        if (view.loaded) {
            const QVariantMap map = value.toMap();
            view.entry.key = map.value(QStringLiteral("key")).toString();
            view.entry.arguments = map.value(QStringLiteral("arguments")).toMap();
            view.entry.location = map.value(QStringLiteral("location")).toString();
        }
        // Positions beyond the remembered kinds count as "default": with two kinds remembered, a
        // third view gets it.
        view.entry.pageKind = m_pageKinds.value(i, QStringLiteral("default"));
        views << view;
    }

    const StackOperations ops = StackReconciler::reconcile(views, wanted);

    QVariantList refreshed;
    // One index serves both lists, because a kept view and its entry stand at the same position.
    for (int index : ops.refreshed) {
        refreshed << QVariantMap{{QStringLiteral("index"), index},
                                 {QStringLiteral("arguments"), wanted.at(index).arguments},
                                 {QStringLiteral("location"), wanted.at(index).location}};
    }

    // With remembered kinds none, default, dialog, one view kept and two entries wanted, this
    // leaves "none" and the loop adds the second entry's kind. The result describes the stack as
    // it will be once the plan is applied.
    QStringList pageKinds = m_pageKinds.mid(0, ops.keep);
    QVariantList build;
    for (qsizetype i = ops.keep; i < wanted.size(); ++i) {
        const QVariantMap entry = entryMaps.at(i).toMap();
        QVariantMap properties{
            {QStringLiteral("routeKey"), wanted.at(i).key},
            {QStringLiteral("routeArguments"), wanted.at(i).arguments},
            {QStringLiteral("routeLocation"), wanted.at(i).location},
            {QStringLiteral("navigation"), QVariant::fromValue<QObject*>(m_navigation.data())},
        };
        const QString screen = entry.value(QStringLiteral("screen")).toString();
        // This reads the same table that chose the entry's view URL, so the name is passed exactly
        // when that URL is the placeholder's.
        if (!ScreenRegistry::hasView(screen))
            properties.insert(QStringLiteral("screenName"), screen);
        // Each view adds two elements, URL then properties, so two new views give a list of four.
        build << entry.value(QStringLiteral("view")) << QVariant(properties);
        pageKinds << wanted.at(i).pageKind;
    }
    m_pageKinds = pageKinds;

    return {
        {QStringLiteral("keep"), ops.keep},
        {QStringLiteral("refreshed"), refreshed},
        {QStringLiteral("change"), stackChangeName(ops.change)},
        {QStringLiteral("immediate"), ops.immediate},
        {QStringLiteral("build"), build},
    };
}
