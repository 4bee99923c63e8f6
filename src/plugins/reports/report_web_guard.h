#pragma once

#include <QObject>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

class QQuickWebEngineProfile;
class QWebEngineUrlRequestInterceptor;
Q_MOC_INCLUDE(<QQuickWebEngineProfile>)

/// What keeps a report's web view to the report: an off-the-record profile that stores
/// nothing, a request filter that lets through only the document and its "data:"
/// resources, and the navigation rule: after the document itself, every navigation is
/// refused; a link the user clicks in the main frame to an http or https address comes out
/// as `linkRequested`, for the same confirm-and-open path as the simplified view.
///
/// Creating one starts the web engine (first use); when the program runs as root the
/// engine's sandbox cannot work and is switched off then, and only then (logged). It lives in
/// the module Kova.Reports, which the application does not link: the report's web view
/// imports it, so the engine's libraries load when a report first opens in it.
class ReportWebGuard : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickWebEngineProfile* profile READ profile CONSTANT)
    Q_PROPERTY(int blockedRequests READ blockedRequests NOTIFY blockedRequestsChanged)
    Q_PROPERTY(int refusedNavigations READ refusedNavigations NOTIFY refusedNavigationsChanged)

public:
    /// The navigation kinds, as the web view numbers them.
    enum class Navigation {
        linkClicked = 0,
        typed = 1,
        formSubmitted = 2,
        backForward = 3,
        reload = 4,
        redirect = 5,
        other = 6,
    };

    explicit ReportWebGuard(QObject* parent = nullptr);
    ~ReportWebGuard() override;

    QQuickWebEngineProfile* profile() const { return m_profile; }
    int blockedRequests() const;
    int refusedNavigations() const { return m_refused; }

    /// Whether the web view may follow a navigation. Only the loading of the document
    /// itself (before `documentLoaded`) is allowed.
    Q_INVOKABLE bool acceptNavigation(const QUrl& url, int type, bool mainFrame);
    /// The view asked to open a new window (a link with a target): treated as a click.
    Q_INVOKABLE void newWindowRequested(const QUrl& url, bool userInitiated);
    /// The document finished loading: from now on nothing navigates.
    Q_INVOKABLE void documentLoaded();

    /// Whether the web view may load this address at all: only "data:" (the document itself
    /// and its inline resources).
    static bool allowsRequest(const QUrl& url);

signals:
    void linkRequested(const QUrl& url);
    void blockedRequestsChanged();
    void refusedNavigationsChanged();

private:
    void refuse(const QUrl& url);
    void requestBlocked(const QUrl& url);

    QWebEngineUrlRequestInterceptor* m_interceptor = nullptr;
    int m_blocked = 0;
    QQuickWebEngineProfile* m_profile = nullptr;
    bool m_loaded = false;
    int m_refused = 0;
};
