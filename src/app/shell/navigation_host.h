#pragma once

#include "app/router/route_navigation.h"

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <memory>

class Router;

/// The router as the QML stacks see it. The router's pages become two stacks:
///
/// - the root stack: one entry per page shown on the root navigator, and one entry
///   ("AdaptiveShell") for each run of shell pages;
/// - the shell stack: the shell pages of the (first) shell entry, bottom first.
///
/// Each entry is a map: "key" (equal keys at the same position are the same shown view),
/// "screen", "view" (the QML view's URL), "arguments", "location", "matchedLocation",
/// "desktopPageKind" and "narrowPageKind" ("none", "default" or "dialog"). A stack view
/// keeps the views whose keys still stand at the same position, hands them the new
/// arguments, and builds the rest.
class NavigationHost : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)

    Q_PROPERTY(QString location READ location NOTIFY changed)
    Q_PROPERTY(QString shellLocation READ shellLocation NOTIFY changed)
    Q_PROPERTY(QVariantList rootEntries READ rootEntries NOTIFY changed)
    Q_PROPERTY(QVariantList shellEntries READ shellEntries NOTIFY changed)
    Q_PROPERTY(bool canPop READ canPop NOTIFY changed)
    /// The screens that show the user's data (the conversation list) are wanted: a user is
    /// signed in, or the saved session is being restored and one was saved on this device.
    /// A start without a saved session never builds them on its way to the sign-in screen.
    Q_PROPERTY(bool userExpected READ userExpected NOTIFY userExpectedChanged)

public:
    explicit NavigationHost(QObject* parent = nullptr);
    ~NavigationHost() override;

    /// Follows `router` (QML hosts take the container's, and its saved-session hint). Must
    /// come before use.
    void setRouter(std::shared_ptr<Router> router);
    Router* router() const { return m_router.get(); }

    QString location() const;
    /// The matched location (no query) of the top page of the shell stack; empty when
    /// no shell is shown.
    QString shellLocation() const { return m_shellLocation; }
    QVariantList rootEntries() const { return m_rootEntries; }
    QVariantList shellEntries() const { return m_shellEntries; }
    bool canPop() const;
    bool userExpected() const { return m_userExpected; }

    Q_INVOKABLE void go(const QString& location, const QVariant& extra = {});
    Q_INVOKABLE void push(const QString& location, const QVariant& extra = {});
    Q_INVOKABLE void pop();

    void classBegin() override {}
    void componentComplete() override;

signals:
    /// The stacks changed; each stack view reconciles its views with its entries.
    void changed();
    void userExpectedChanged();

private:
    void rebuild();
    /// What `userExpected` follows, read from the router's session and the hint.
    bool userExpectedNow() const;
    void followSession();
    void setUserExpected(bool expected);

    std::shared_ptr<Router> m_router;
    QMetaObject::Connection m_connection;
    QMetaObject::Connection m_sessionConnection;
    QVariantList m_rootEntries;
    QVariantList m_shellEntries;
    QString m_shellLocation;
    bool m_sessionStoredAtStart = true;
    bool m_userExpected = false;
};
