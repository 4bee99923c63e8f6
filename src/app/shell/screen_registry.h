#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

/// Which QML view shows each screen the route table names, or a page opens by name (the
/// settings hub's friend requests, a profile's shared media). A screen whose view has not
/// been built yet is shown by the generic placeholder, which names it.
///
/// Every routed view derives from `RoutedScreen`, which declares `routeKey`,
/// `routeArguments` (the page's arguments by name), `routeLocation` and `navigation` (the
/// NavigationHost); a view that stays on screen while its location changes receives the
/// new arguments in place.
class ScreenRegistry : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;

    /// The view of `screen`, or the placeholder's.
    Q_INVOKABLE static QUrl viewFor(const QString& screen);
    /// True when `screen` has a view of its own.
    Q_INVOKABLE static bool hasView(const QString& screen);
    /// The placeholder view.
    static QUrl placeholderView();
    /// The screens that the route table and the shells name but that still show the placeholder.
    static QStringList placeholderScreens();
};
