import QtQuick
import QtQuick.Controls
import Kova

// A stack of routed views that follows one of the navigation host's stacks. The planner
// decides which views stay (they receive their new arguments) and what to build; this
// view applies its plan. Pages without transition come and go at once.
StackView {
    id: stack
    property var navigation: null
    property bool shellStack: false
    property bool desktop: true

    RoutedStackPlanner {
        id: planner
        navigation: stack.navigation
        shellStack: stack.shellStack
        desktop: stack.desktop
    }

    function shownViews() {
        const shown = []
        for (let i = 0; i < depth; ++i) {
            const item = get(i, StackView.DontLoad)
            shown.push(item ? { key: item.routeKey, arguments: item.routeArguments, location: item.routeLocation }
                            : null)
        }
        return shown
    }
    function sync() {
        const plan = planner.plan(shownViews())
        for (const refresh of plan.refreshed) {
            const kept = get(refresh.index, StackView.DontLoad)
            kept.routeArguments = refresh.arguments
            kept.routeLocation = refresh.location
        }
        const keep = plan.keep
        switch (plan.change) {
        case "push":
            push(plan.build, plan.immediate ? StackView.Immediate : StackView.PushTransition)
            break
        case "replace":
            replace(keep > 0 ? get(keep, StackView.DontLoad) : null, plan.build,
                    plan.immediate ? StackView.Immediate : StackView.ReplaceTransition)
            break
        case "pop":
            pop(get(keep - 1, StackView.DontLoad), plan.immediate ? StackView.Immediate : StackView.PopTransition)
            break
        case "clear":
            clear(plan.immediate ? StackView.Immediate : StackView.PopTransition)
            break
        }
    }

    Component.onCompleted: sync()
    Connections {
        target: stack.navigation
        function onChanged() { stack.sync() }
    }
}
