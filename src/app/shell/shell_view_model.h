#pragma once

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

class NavigationHost;
class PedidoDeFocoNotifier;
class SessionController;
class SidebarWidthNotifier;
class UpdateAvailableState;
class UpdateFlow;

/// The state of the two shells: which destination the location highlights, where the
/// routed screen goes, the sidebar width while it is dragged, and the rail's footer.
class ShellViewModel : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)

    /// The shell's location: the matched location of its top page (no query).
    Q_PROPERTY(QString location READ location WRITE setLocation NOTIFY locationChanged)
    Q_PROPERTY(NavigationHost* navigation READ navigation WRITE setNavigation NOTIFY navigationChanged)
    /// The highlighted rail destination, -1 for none.
    Q_PROPERTY(int railIndex READ railIndex NOTIFY locationChanged)
    Q_PROPERTY(int navIndex READ navIndex NOTIFY locationChanged)
    Q_PROPERTY(bool routedScreenInMainPane READ routedScreenInMainPane NOTIFY locationChanged)
    Q_PROPERTY(bool narrowChromeVisible READ narrowChromeVisible NOTIFY locationChanged)
    Q_PROPERTY(double sidebarWidth READ sidebarWidth NOTIFY sidebarWidthChanged)
    Q_PROPERTY(bool dragging READ dragging NOTIFY sidebarWidthChanged)
    Q_PROPERTY(bool updateAvailable READ updateAvailable NOTIFY updateAvailableChanged)
    /// The signed-in user may open the integrations panel.
    Q_PROPERTY(bool integrationsAllowed READ integrationsAllowed WRITE setIntegrationsAllowed NOTIFY
                   integrationsAllowedChanged)
    Q_PROPERTY(QString versionText READ versionText NOTIFY versionTextChanged)
    /// The update download's progress for the rail's ring: -2 when none runs, -1 while its
    /// size is unknown, else 0..1.
    Q_PROPERTY(double updateProgress READ updateProgress NOTIFY updateProgressChanged)
    /// An update download runs: the button shows its progress and no badge.
    Q_PROPERTY(bool updateDownloading READ updateDownloading NOTIFY updateProgressChanged)

public:
    explicit ShellViewModel(QObject* parent = nullptr);
    ~ShellViewModel() override;

    /// Gives the view-model its services (QML gets them from the container).
    void setServices(std::shared_ptr<SidebarWidthNotifier> sidebarWidth,
                     std::shared_ptr<UpdateAvailableState> updateAvailable,
                     std::shared_ptr<PedidoDeFocoNotifier> pedidoDeFoco, QString versionText);

    /// Shows the integrations button while the signed-in user may open the panel.
    void followSession(std::shared_ptr<SessionController> session);

    QString location() const { return m_location; }
    void setLocation(const QString& location);
    NavigationHost* navigation() const { return m_navigation; }
    void setNavigation(NavigationHost* navigation);
    int railIndex() const;
    int navIndex() const;
    bool routedScreenInMainPane() const;
    bool narrowChromeVisible() const;
    /// The live drag width during a drag, else the stored width (its default until loaded).
    double sidebarWidth() const;
    bool dragging() const { return m_dragWidth.has_value(); }
    bool updateAvailable() const;
    bool integrationsAllowed() const { return m_integrationsAllowed; }
    void setIntegrationsAllowed(bool allowed);
    QString versionText() const { return m_versionText; }

    /// The rail's update button: the manual update check and its dialogs.
    void followUpdates(std::shared_ptr<UpdateFlow> flow);
    double updateProgress() const;
    bool updateDownloading() const { return updateProgress() > -2; }
    Q_INVOKABLE void checkForUpdates();

    /// Goes to a location of the shell (rail footer, header, sheet of further destinations).
    Q_INVOKABLE void goTo(const QString& location);
    Q_INVOKABLE void railTapped(int index);
    /// A bottom-bar item: goes to its location; false for "Mais", which opens the sheet.
    Q_INVOKABLE bool navTapped(int index);

    /// A horizontal drag of the sidebar edge moved by `dx` logical pixels.
    Q_INVOKABLE void dragBy(double dx);
    /// The drag ended: stores the width reached, if the drag moved at all.
    Q_INVOKABLE void dragEnded();

    /// The audio bar was tapped while the voice message `messageId` of `conversationId` was
    /// loaded: asks the chat to show that message and opens the chat.
    Q_INVOKABLE void openAudioMessage(qint64 conversationId, qint64 messageId);

    void classBegin() override {}
    void componentComplete() override;

signals:
    void locationChanged();
    void navigationChanged();
    void sidebarWidthChanged();
    void updateAvailableChanged();
    void updateProgressChanged();
    void integrationsAllowedChanged();
    void versionTextChanged();

private:
    std::shared_ptr<SidebarWidthNotifier> m_sidebarWidth;
    std::shared_ptr<UpdateAvailableState> m_updateAvailable;
    std::shared_ptr<UpdateFlow> m_updateFlow;
    std::shared_ptr<PedidoDeFocoNotifier> m_pedidoDeFoco;
    std::shared_ptr<SessionController> m_session;
    QPointer<NavigationHost> m_navigation;
    QString m_location;
    std::optional<double> m_dragWidth;
    bool m_integrationsAllowed = false;
    QString m_versionText;
};
