#include "platform/tray/status_notifier_tray.h"

#include "platform/tray/dbus_menu_adaptor.h"
#include "platform/tray/status_notifier_item_adaptor.h"

#include <QCoreApplication>
#include <QBuffer>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QtEndian>

namespace {

const QString kWatcherPath = QStringLiteral("/StatusNotifierWatcher");
const QString kWatcherInterface = QStringLiteral("org.kde.StatusNotifierWatcher");

DBusTrayImage toTrayImage(const QImage& source)
{
    const QImage image = source.convertToFormat(QImage::Format_ARGB32);
    DBusTrayImage out;
    out.width = image.width();
    out.height = image.height();
    out.pixels.resize(qsizetype(image.width()) * image.height() * 4);
    auto* target = reinterpret_cast<quint32*>(out.pixels.data());
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const quint32*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            *target++ = qToBigEndian(line[x]);
    }
    return out;
}

// Reads the tray icon. Qt's ICO reader decodes a PNG inside an ICO by asking every image
// plugin in turn whether it knows the bytes, which loads them all (the PDF renderer's among
// them, with its library) at start; the first image of an ICO, when it is a PNG, is decoded
// here as PNG instead. Anything else goes to Qt's readers.
QImage readTrayIcon(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > (1 << 20))
        return QImage(path);
    const QByteArray bytes = file.readAll();
    const auto u16 = [&bytes](qsizetype at) { return qFromLittleEndian<quint16>(bytes.constData() + at); };
    const auto u32 = [&bytes](qsizetype at) { return qFromLittleEndian<quint32>(bytes.constData() + at); };
    // header: reserved 0, type 1 (icon), count; then 16-byte entries, size at 8, offset at 12
    if (bytes.size() >= 22 && u16(0) == 0 && u16(2) == 1 && u16(4) >= 1) {
        const quint32 size = u32(6 + 8);
        const quint32 offset = u32(6 + 12);
        if (offset <= quint32(bytes.size()) && size <= quint32(bytes.size()) - offset
            && bytes.mid(offset, 8) == QByteArray("\x89PNG\r\n\x1a\n", 8)) {
            QByteArray entry = bytes.mid(offset, size);
            QBuffer buffer(&entry);
            buffer.open(QIODevice::ReadOnly);
            // a named format alone still lets Qt ask every plugin first
            QImageReader reader(&buffer, "png");
            reader.setAutoDetectImageFormat(false);
            const QImage image = reader.read();
            if (!image.isNull())
                return image;
        }
    }
    return QImage(path);
}

} // namespace

StatusNotifierTray::StatusNotifierTray(QDBusConnection bus, QObject* parent)
    : SystemTray(parent)
    , m_bus(std::move(bus))
{
    registerDBusTrayTypes();
}

StatusNotifierTray::~StatusNotifierTray()
{
    destroy();
}

void StatusNotifierTray::setIcon(const QString& path)
{
    if (m_destroyed)
        throw SystemTrayError("the tray icon was removed");
    const QImage image = readTrayIcon(path);
    if (image.isNull())
        throw SystemTrayError(("cannot read the tray icon " + path).toStdString());
    DBusTrayImageList pictures;
    for (int size : {16, 22, 32, 48}) {
        if (image.width() >= size || size == 16)
            pictures << toTrayImage(image.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    }
    m_icon = pictures;
    exportItem();
    if (m_itemAdaptor)
        emit m_itemAdaptor->NewIcon();
}

void StatusNotifierTray::setToolTip(const QString& text)
{
    m_toolTip = text;
    if (m_itemAdaptor) {
        emit m_itemAdaptor->NewToolTip();
        emit m_itemAdaptor->NewTitle();
    }
}

void StatusNotifierTray::setContextMenu(const QList<MenuItem>& items)
{
    m_menu.clear();
    int id = 0;
    for (MenuItem item : items) {
        item.id = ++id;
        m_menu << item;
    }
    ++m_revision;
    if (m_menuAdaptor)
        emit m_menuAdaptor->LayoutUpdated(m_revision, 0);
}

void StatusNotifierTray::destroy()
{
    if (m_destroyed)
        return;
    m_destroyed = true;
    if (m_exported) {
        m_bus.unregisterObject(QString::fromLatin1(kItemPath));
        m_bus.unregisterObject(QString::fromLatin1(kMenuPath));
        m_bus.unregisterService(m_serviceName);
    }
    delete m_watcherWatch;
    m_watcherWatch = nullptr;
    delete m_itemObject;
    delete m_menuObject;
    m_itemObject = m_menuObject = nullptr;
    m_itemAdaptor = nullptr;
    m_menuAdaptor = nullptr;
    setShown(false);
}

DBusTrayToolTip StatusNotifierTray::toolTip() const
{
    DBusTrayToolTip tip;
    tip.title = m_toolTip;
    return tip;
}

DBusMenuLayoutItem StatusNotifierTray::layout(int parentId, int depth) const
{
    DBusMenuLayoutItem root;
    root.id = parentId;
    if (parentId == 0) {
        root.properties.insert(QStringLiteral("children-display"), QStringLiteral("submenu"));
        if (depth != 0) {
            for (const MenuItem& item : m_menu)
                root.children << DBusMenuLayoutItem{item.id, itemProperties(item.id), {}};
        }
    } else {
        root.properties = itemProperties(parentId);
    }
    return root;
}

QVariantMap StatusNotifierTray::itemProperties(int id) const
{
    if (id == 0)
        return {{QStringLiteral("children-display"), QStringLiteral("submenu")}};
    for (const MenuItem& item : m_menu) {
        if (item.id != id)
            continue;
        if (item.separator)
            return {{QStringLiteral("type"), QStringLiteral("separator")}};
        return {{QStringLiteral("label"), item.label}, {QStringLiteral("enabled"), item.enabled}};
    }
    return {};
}

void StatusNotifierTray::activated()
{
    emit leftButtonDown();
    emit leftButtonUp();
}

void StatusNotifierTray::contextMenuAsked()
{
    emit rightButtonDown();
    emit rightButtonUp();
}

void StatusNotifierTray::menuEvent(int id, const QString& eventId)
{
    if (eventId == QLatin1String("clicked"))
        emit menuItemClicked(id);
}

void StatusNotifierTray::exportItem()
{
    if (m_exported || !m_bus.isConnected())
        return;
    static int counter = 0;
    m_serviceName = QStringLiteral("org.kde.StatusNotifierItem-%1-%2")
                        .arg(QCoreApplication::applicationPid())
                        .arg(++counter);
    m_itemObject = new QObject(this);
    m_itemAdaptor = new StatusNotifierItemAdaptor(m_itemObject, this);
    m_menuObject = new QObject(this);
    m_menuAdaptor = new DBusMenuAdaptor(m_menuObject, this);
    if (!m_bus.registerObject(QString::fromLatin1(kItemPath), m_itemObject)
        || !m_bus.registerObject(QString::fromLatin1(kMenuPath), m_menuObject)
        || !m_bus.registerService(m_serviceName)) {
        throw SystemTrayError(("cannot export the tray icon: " + m_bus.lastError().message()).toStdString());
    }
    m_exported = true;

    // A tray that starts (or restarts) later takes the icon then.
    m_watcherWatch = new QDBusServiceWatcher(QString::fromLatin1(kWatcherService), m_bus,
                                             QDBusServiceWatcher::WatchForRegistration
                                                 | QDBusServiceWatcher::WatchForUnregistration,
                                             this);
    connect(m_watcherWatch, &QDBusServiceWatcher::serviceRegistered, this, [this] { registerWithWatcher(); });
    connect(m_watcherWatch, &QDBusServiceWatcher::serviceUnregistered, this, [this] { setShown(false); });
    registerWithWatcher();
}

void StatusNotifierTray::registerWithWatcher()
{
    QDBusMessage call = QDBusMessage::createMethodCall(QString::fromLatin1(kWatcherService), kWatcherPath,
                                                       kWatcherInterface, QStringLiteral("RegisterStatusNotifierItem"));
    call << m_serviceName;
    auto* registration = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(registration, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* done) {
        done->deleteLater();
        if (m_destroyed || done->isError()) {
            setShown(false);
            return;
        }
        // A watcher without any tray host shows nothing.
        QDBusMessage get = QDBusMessage::createMethodCall(QString::fromLatin1(kWatcherService), kWatcherPath,
                                                          QStringLiteral("org.freedesktop.DBus.Properties"),
                                                          QStringLiteral("Get"));
        get << kWatcherInterface << QStringLiteral("IsStatusNotifierHostRegistered");
        auto* hostQuery = new QDBusPendingCallWatcher(m_bus.asyncCall(get), this);
        connect(hostQuery, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* answered) {
            answered->deleteLater();
            if (m_destroyed)
                return;
            const QDBusMessage reply = answered->reply();
            bool host = true; // a watcher that does not say is taken at its word
            if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
                host = reply.arguments().constFirst().value<QDBusVariant>().variant().toBool();
            setShown(host);
        });
    });
}

void StatusNotifierTray::setShown(bool shown)
{
    if (shown == m_shown)
        return;
    m_shown = shown;
    emit shownChanged(shown);
}
