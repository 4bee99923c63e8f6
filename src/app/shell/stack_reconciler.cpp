/*
 * Computes, without touching any view, the one change that takes a stack from what it shows to
 * what it should show. It counts the matching views from the bottom, marks those that need new
 * arguments, then picks the change from what is left over on either side.
 */
#include "app/shell/stack_reconciler.h"

namespace {

bool withoutTransition(const QString& pageKind)
{
    return pageKind == QLatin1String("none");
}

} // namespace

StackOperations StackReconciler::reconcile(const QList<ShownView>& shown, const QList<StackEntry>& wanted)
{
    StackOperations ops;
    while (ops.keep < shown.size() && ops.keep < wanted.size()) {
        const ShownView& view = shown.at(ops.keep);
        // A view not yet built ends the run even when its key matches.
        if (!view.loaded || view.entry.key != wanted.at(ops.keep).key)
            break;
        ++ops.keep;
    }
    for (int i = 0; i < ops.keep; ++i) {
        const StackEntry& now = shown.at(i).entry;
        const StackEntry& next = wanted.at(i);
        if (now.arguments != next.arguments || now.location != next.location)
            ops.refreshed << i;
    }

    // Nothing new to build. Shown A, B, C with wanted A keeps 1 and pops to it; an empty wanted
    // list clears; equal lists change nothing.
    if (wanted.size() == ops.keep) {
        if (shown.size() > ops.keep) {
            ops.change = ops.keep > 0 ? StackOperations::Change::PopTo : StackOperations::Change::Clear;
            ops.immediate = withoutTransition(shown.constLast().entry.pageKind);
        }
        return ops;
    }
    ops.immediate = withoutTransition(wanted.constLast().pageKind);
    // Shown A, B with wanted A, C keeps 1 and replaces B; with wanted A, B, C it keeps 2 and
    // pushes C.
    if (shown.size() > ops.keep) {
        ops.change = StackOperations::Change::Replace;
    } else {
        ops.change = StackOperations::Change::Push;
        ops.immediate = ops.immediate || shown.isEmpty();
    }
    return ops;
}

QString stackChangeName(StackOperations::Change change)
{
    switch (change) {
    case StackOperations::Change::None:
        return QStringLiteral("none");
    case StackOperations::Change::Push:
        return QStringLiteral("push");
    case StackOperations::Change::Replace:
        return QStringLiteral("replace");
    case StackOperations::Change::PopTo:
        return QStringLiteral("pop");
    case StackOperations::Change::Clear:
        return QStringLiteral("clear");
    }
    return QStringLiteral("none");
}
