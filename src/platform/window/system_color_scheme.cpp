/*
 * Follows the desktop portal's colour scheme over D-Bus and reduces it to a dark or light flag.
 * Starting subscribes to changes and sends one asynchronous read; both answers are unwrapped and
 * go through the same step, which signals only real changes. A change signal outranks the first
 * read, whichever order they arrive in.
 */
#include "platform/window/system_color_scheme.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>

namespace {

const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString kGroup = QStringLiteral("org.freedesktop.appearance");
const QString kKey = QStringLiteral("color-scheme");

} // namespace

SystemColorScheme::SystemColorScheme(QDBusConnection bus, QObject* parent)
    : QObject(parent)
    , m_bus(std::move(bus))
{
}

void SystemColorScheme::start()
{
    // Without a bus connection the started flag stays false, so a later call can still try.
    if (m_started || !m_bus.isConnected())
        return;
    m_started = true;
    // Subscribing before reading leaves no gap in which a change could be missed. The slot is
    // matched by its text signature, so it must agree with the declaration.
    m_bus.connect(kService, kPath, kInterface, QStringLiteral("SettingChanged"), this,
                  SLOT(onSettingChanged(QString, QString, QDBusVariant)));
    QDBusMessage read = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Read"));
    read << kGroup << kKey;
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(read), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, &SystemColorScheme::onReadFinished);
}

void SystemColorScheme::onReadFinished(QDBusPendingCallWatcher* watcher)
{
    watcher->deleteLater();
    const QDBusMessage reply = watcher->reply();
    // Once a change has arrived, the read's answer may be older and is dropped.
    if (m_changed || reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return; // no portal or no such setting: light
    apply(isDarkValue(reply.arguments().constFirst()));
}

void SystemColorScheme::onSettingChanged(const QString& group, const QString& key, const QDBusVariant& value)
{
    if (group != kGroup || key != kKey)
        return;
    // Set even when the value equals the current one, since the signal is still newer than a
    // pending read.
    m_changed = true;
    apply(isDarkValue(value.variant()));
}

void SystemColorScheme::apply(bool dark)
{
    if (dark == m_dark)
        return;
    m_dark = dark;
    emit prefersDarkChanged(dark);
}

bool SystemColorScheme::isDarkValue(const QVariant& value)
{
    // A read answer holding a variant in a variant around 1 takes two rounds to reach the number;
    // the limit of four bounds deeper nesting.
    QVariant inner = value;
    // Read wraps the setting's variant in a second one.
    for (int depth = 0; depth < 4 && inner.metaType() == QMetaType::fromType<QDBusVariant>(); ++depth)
        inner = inner.value<QDBusVariant>().variant();
    // Checking the type first keeps a string "1" or a boolean true from counting as dark.
    switch (inner.metaType().id()) {
    case QMetaType::UInt:
    case QMetaType::Int:
    case QMetaType::UShort:
    case QMetaType::Short:
    case QMetaType::UChar:
    case QMetaType::ULongLong:
    case QMetaType::LongLong:
        return inner.toLongLong() == 1;
    default:
        return false;
    }
}
