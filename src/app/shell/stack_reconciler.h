#pragma once

#include <QList>
#include <QString>
#include <QVariantMap>

/// One view of a routed stack, or one entry the stack should show.
struct StackEntry {
    QString key;           // equal keys at the same position are the same shown view
    QVariantMap arguments; // the page's arguments by name
    QString location;
    QString pageKind;      // "none", "default" or "dialog", for the window width of the moment

    friend bool operator==(const StackEntry&, const StackEntry&) = default;
};

/// A view on the stack: the entry it shows, and whether it has been built. A stack builds
/// only its top view at once; the views under it are built when they come to the top.
struct ShownView {
    StackEntry entry;
    bool loaded = true;
};

/// What a stack does to go from the views it shows to the entries it should show.
struct StackOperations {
    enum class Change {
        None,    // every view stays
        Push,    // build the new entries above the kept views
        Replace, // build the new entries in place of the views above the kept ones
        PopTo,   // remove the views above the kept ones
        Clear,   // remove every view
    };

    /// The views at the bottom that stay: the entries under this index are shown already.
    int keep = 0;
    /// The kept positions whose arguments or location changed: those views receive the new ones.
    QList<int> refreshed;
    Change change = Change::None;
    /// Without a transition.
    bool immediate = false;

    friend bool operator==(const StackOperations&, const StackOperations&) = default;
};

/// The change's name as QML reads it: "none", "push", "replace", "pop" or "clear".
QString stackChangeName(StackOperations::Change change);

/// Reconciles a stack of routed views with the entries it should show.
///
/// A built view stays while its key stands at the same position, counted from the bottom,
/// and every view above the first that does not stay is built again. Views of the page
/// kind "none" come and go without a transition: the top entry's kind decides a push or
/// a replace, the kind of the top view removed decides a pop. The first views of an empty
/// stack appear at once.
class StackReconciler {
public:
    static StackOperations reconcile(const QList<ShownView>& shown, const QList<StackEntry>& wanted);
};
