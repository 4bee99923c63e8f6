import QtQuick
import QtQuick.Controls
import Kova

// A stack of routed views that follows one of the navigation host's stacks. Views whose
// keys still stand at the same position stay (and receive their new arguments); the rest
// are built. Pages without transition come and go at once.
StackView {
    id: stack
    property var navigation: null
    property bool shellStack: false
    property bool desktop: true
    property var kinds: []

    function entryList() {
        if (!navigation)
            return []
        return shellStack ? navigation.shellEntries : navigation.rootEntries
    }
    function kindOf(entry) {
        return desktop ? entry.desktopPageKind : entry.narrowPageKind
    }
    function propertiesFor(entry) {
        const properties = {
            routeKey: entry.key,
            routeArguments: entry.arguments,
            routeLocation: entry.location,
            navigation: stack.navigation
        }
        if (!ScreenRegistry.hasView(entry.screen))
            properties.screenName = entry.screen
        return properties
    }
    function sync() {
        const list = entryList()
        let keep = 0
        while (keep < depth && keep < list.length) {
            const item = get(keep, StackView.DontLoad)
            if (!item || item.routeKey !== list[keep].key)
                break
            ++keep
        }
        for (let i = 0; i < keep; ++i) {
            const kept = get(i, StackView.DontLoad)
            kept.routeArguments = list[i].arguments
            kept.routeLocation = list[i].location
        }
        const newKinds = kinds.slice(0, keep)
        const items = []
        for (let i = keep; i < list.length; ++i) {
            items.push(list[i].view)
            items.push(propertiesFor(list[i]))
            newKinds.push(kindOf(list[i]))
        }
        if (items.length === 0) {
            if (depth > keep) {
                const immediate = kinds.length > 0 && kinds[kinds.length - 1] === "none"
                const operation = immediate ? StackView.Immediate : StackView.PopTransition
                if (keep > 0)
                    pop(get(keep - 1, StackView.DontLoad), operation)
                else
                    clear(operation)
            }
        } else {
            const immediate = newKinds[newKinds.length - 1] === "none"
            if (depth > keep) {
                replace(keep > 0 ? get(keep, StackView.DontLoad) : null, items,
                        immediate ? StackView.Immediate : StackView.ReplaceTransition)
            } else {
                push(items, immediate || depth === 0 ? StackView.Immediate : StackView.PushTransition)
            }
        }
        kinds = newKinds
    }

    Component.onCompleted: sync()
    Connections {
        target: stack.navigation
        function onChanged() { stack.sync() }
    }
}
