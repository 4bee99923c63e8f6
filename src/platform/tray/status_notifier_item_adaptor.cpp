#include "platform/tray/status_notifier_item_adaptor.h"

#include "platform/tray/status_notifier_tray.h"

StatusNotifierItemAdaptor::StatusNotifierItemAdaptor(QObject* object, StatusNotifierTray* tray)
    : QDBusAbstractAdaptor(object)
    , m_tray(tray)
{
    setAutoRelaySignals(false);
}

QString StatusNotifierItemAdaptor::title() const
{
    return m_tray->title();
}

DBusTrayImageList StatusNotifierItemAdaptor::iconPixmap() const
{
    return m_tray->iconPixmaps();
}

DBusTrayToolTip StatusNotifierItemAdaptor::toolTip() const
{
    return m_tray->toolTip();
}

QDBusObjectPath StatusNotifierItemAdaptor::menu() const
{
    return QDBusObjectPath(QString::fromLatin1(StatusNotifierTray::kMenuPath));
}

void StatusNotifierItemAdaptor::Activate(int, int)
{
    m_tray->activated();
}

void StatusNotifierItemAdaptor::SecondaryActivate(int, int)
{
}

void StatusNotifierItemAdaptor::ContextMenu(int, int)
{
    m_tray->contextMenuAsked();
}

void StatusNotifierItemAdaptor::Scroll(int, const QString&)
{
}
