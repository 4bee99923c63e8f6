/*
 * Reads the desktop portal's colour scheme over D-Bus and writes it to an X11 window property.
 * start subscribes to changes and sends one asynchronous read; both answers go through apply,
 * which decodes the value, records it in m_current, updates the window and emits applied. Once
 * m_current holds a value, a late read reply is dropped. The two static methods need no bus.
 */
#include "platform/linux/title_bar_theme.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstring>

namespace kova::host {

namespace {

const QString kPortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kSettingsInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString kAppearanceGroup = QStringLiteral("org.freedesktop.appearance");
const QString kColorSchemeKey = QStringLiteral("color-scheme");

// Asks the X server for the atom, creating it if it does not exist yet (the 0 argument), and waits
// for the answer. Gives XCB_ATOM_NONE when no reply comes.
xcb_atom_t internAtom(xcb_connection_t* connection, const char* name)
{
    xcb_intern_atom_cookie_t cookie = xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    if (!reply)
        return XCB_ATOM_NONE;
    const xcb_atom_t atom = reply->atom;
    std::free(reply);
    return atom;
}

} // namespace

TitleBarTheme::TitleBarTheme(QDBusConnection bus, QWindow* window, QObject* parent)
    : QObject(parent)
    , m_bus(std::move(bus))
    , m_window(window)
{
}

void TitleBarTheme::start()
{
    if (!m_bus.isConnected())
        return;
    // Subscribing comes before the read, so a change made while the read is under way is not
    // missed. The slot is named by text: its name and parameter types must match the declaration,
    // or the connection fails only at run time.
    m_bus.connect(kPortalService, kPortalPath, kSettingsInterface, QStringLiteral("SettingChanged"), this,
                  SLOT(onSettingChanged(QString, QString, QDBusVariant)));

    QDBusMessage read = QDBusMessage::createMethodCall(kPortalService, kPortalPath, kSettingsInterface, QStringLiteral("Read"));
    read << kAppearanceGroup << kColorSchemeKey;
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(read), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, &TitleBarTheme::onReadFinished);
}

void TitleBarTheme::onReadFinished(QDBusPendingCallWatcher* watcher)
{
    // Deletion is deferred because this runs inside the watcher's own signal and its reply is
    // still read below.
    watcher->deleteLater();
    const QDBusMessage reply = watcher->reply();
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return; // no portal, or no such setting: keep the default
    // A change may have arrived while the read was under way; it is newer.
    if (m_current)
        return;
    apply(reply.arguments().constFirst());
}

void TitleBarTheme::onSettingChanged(const QString& group, const QString& key, const QDBusVariant& value)
{
    if (group == kAppearanceGroup && key == kColorSchemeKey)
        apply(value.variant());
}

void TitleBarTheme::apply(const QVariant& value)
{
    // A value that is not a number leaves the recorded scheme and the title bar as they were.
    const std::optional<ColorScheme> scheme = fromPortalValue(value);
    if (!scheme)
        return;
    m_current = scheme;
    applyToWindow(m_window, *scheme);
    emit applied(*scheme);
}

// A read reply with a variant in a variant around an unsigned 1 takes two unwrapping steps and
// gives Dark. The change signal's value, already unwrapped by its slot, needs none. A wrapper left
// after four steps counts as no number.
std::optional<ColorScheme> TitleBarTheme::fromPortalValue(const QVariant& value)
{
    QVariant inner = value;
    // The portal's Read wraps the setting's variant in a second one.
    for (int depth = 0; depth < 4 && inner.metaType() == QMetaType::fromType<QDBusVariant>(); ++depth)
        inner = inner.value<QDBusVariant>().variant();

    // The type is checked first because toLongLong would also convert text such as "1".
    switch (inner.metaType().id()) {
    case QMetaType::UInt:
    case QMetaType::Int:
    case QMetaType::UShort:
    case QMetaType::Short:
    case QMetaType::UChar:
    case QMetaType::ULongLong:
    case QMetaType::LongLong:
        break;
    default:
        return std::nullopt;
    }
    switch (inner.toLongLong()) {
    case 1:
        return ColorScheme::Dark;
    case 2:
        return ColorScheme::Light;
    default:
        return ColorScheme::NoPreference;
    }
}

bool TitleBarTheme::applyToWindow(QWindow* window, ColorScheme scheme)
{
    if (!window)
        return false;
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection())
        return false; // Wayland and others: the compositor draws the decoration its own way
    xcb_connection_t* connection = x11->connection();
    const auto id = static_cast<xcb_window_t>(window->winId());
    const xcb_atom_t variant = internAtom(connection, "_GTK_THEME_VARIANT");
    if (variant == XCB_ATOM_NONE)
        return false;
    if (scheme == ColorScheme::NoPreference) {
        xcb_delete_property(connection, id, variant);
    } else {
        const xcb_atom_t utf8 = internAtom(connection, "UTF8_STRING");
        if (utf8 == XCB_ATOM_NONE)
            return false;
        const char* text = scheme == ColorScheme::Dark ? "dark" : "light";
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, variant, utf8, 8,
                            static_cast<uint32_t>(std::strlen(text)), text);
    }
    // xcb queues requests; the flush sends them now. True means they were sent, not that the
    // server accepted them.
    xcb_flush(connection);
    return true;
}

} // namespace kova::host
