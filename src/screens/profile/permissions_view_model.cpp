/*
 * Shows the state of three system permissions and lets the user change them. Opening the page
 * reads the statuses, requests what is still pending and reads them again. A pull, a return to the
 * page and a tap on an actionable row also lead to refreshStatuses(), the one place that replaces
 * m_statuses and ends the loading state. The rows and the intro are computed from those statuses
 * whenever they are read, with howToChange() deciding whether a row can be acted on.
 */
#include "screens/profile/permissions_view_model.h"

#include "core/async/detached.h"
#include "core/logger/app_logger.h"
#include "core/providers/qml_services.h"
#include "platform/permissions/runtime_permissions_provider.h"

#include <QPointer>
#include <QVariantMap>

#include <utility>

PermissionsViewModel::PermissionsViewModel(QObject* parent)
    : QObject(parent)
{
}

PermissionsViewModel::~PermissionsViewModel() = default;

const QList<RuntimePermission>& PermissionsViewModel::order()
{
    // The position in this list is the row number: rows() pairs it with its text arrays and tap()
    // turns an index back into a permission, so a change here needs the same change there.
    static const QList<RuntimePermission> permissions{RuntimePermission::notification, RuntimePermission::camera,
                                                      RuntimePermission::microphone};
    return permissions;
}

QList<RuntimePermission> PermissionsViewModel::pendingOnOpen(const QHash<RuntimePermission, PermissionStatus>& statuses)
{
    QList<RuntimePermission> pending;
    for (RuntimePermission permission : order()) {
        // An absent status counts as denied. With camera denied and microphone permanently denied,
        // the result is notification (absent) and camera; restricted ones are left out too.
        if (!statuses.contains(permission) || statuses.value(permission) == PermissionStatus::denied)
            pending << permission;
    }
    return pending;
}

QString PermissionsViewModel::chipText(std::optional<PermissionStatus> status)
{
    // An empty optional equals none of these values, so an unread permission falls through to
    // "Solicitar".
    if (status == PermissionStatus::granted)
        return QStringLiteral("Permitido");
    if (status == PermissionStatus::permanentlyDenied || status == PermissionStatus::restricted)
        return QStringLiteral("Bloqueado");
    return QStringLiteral("Solicitar");
}

void PermissionsViewModel::componentComplete()
{
    ProviderContainer* container = QmlServices::container(this);
    if (!container)
        return;
    m_permissions = container->read(runtimePermissionsProvider);
    // The opening runs detached because componentComplete() cannot wait for it; until its first
    // reading ends, m_loading stays true.
    detached(start(), QStringLiteral("[permissões] abertura"));
}

QVariantList PermissionsViewModel::rows() const
{
    // These arrays are indexed in step with order() and need one entry per permission, in the same
    // sequence.
    static const char* const keys[] = {"notification", "camera", "microphone"};
    static const char* const titles[] = {"Notificações", "Câmera", "Microfone"};
    static const char* const subtitles[] = {"Avisar sobre novas mensagens e chamadas", "Tirar fotos e enviar nas conversas",
                                            "Gravar áudios e fazer chamadas"};
    static const char16_t* const glyphs[] = {u"\ue7f5", u"\ue412", u"\ue02a"};
    QVariantList list;
    for (int i = 0; i < order().size(); ++i) {
        const RuntimePermission permission = order().at(i);
        const std::optional<PermissionStatus> status =
            m_statuses.contains(permission) ? std::optional<PermissionStatus>(m_statuses.value(permission)) : std::nullopt;
        const QString hint = howToChange(permission);
        QString text = chipText(status);
        // The blocked chip is recognised by its text, so a new wording in chipText() must be
        // repeated here or blocked rows would turn into "request".
        QString chip = status == PermissionStatus::granted ? QStringLiteral("granted")
            : text == QLatin1String("Bloqueado")           ? QStringLiteral("blocked")
                                                            : QStringLiteral("request");
        // Only a request chip is replaced. A denied permission with a hint becomes "unavailable",
        // while a granted one with a hint stays "granted"; neither is actionable.
        if (chip == QLatin1String("request") && !hint.isEmpty()) {
            // Nothing here can ask for it: no "Solicitar" that does nothing.
            chip = QStringLiteral("unavailable");
            text = QStringLiteral("Indisponível");
        }
        list << QVariantMap{
            {QStringLiteral("key"), QString::fromLatin1(keys[i])},
            {QStringLiteral("title"), QString::fromUtf8(titles[i])},
            {QStringLiteral("subtitle"), QString::fromUtf8(subtitles[i])},
            {QStringLiteral("glyph"), QString::fromUtf16(glyphs[i])},
            {QStringLiteral("chip"), chip},
            {QStringLiteral("chipText"), text},
            {QStringLiteral("hint"), hint},
            {QStringLiteral("actionable"), hint.isEmpty()},
        };
    }
    return list;
}

QString PermissionsViewModel::howToChange(RuntimePermission permission) const
{
    // An empty answer means a tap can act on the permission. It is also given while loading, so
    // rows with unknown statuses do not appear as unavailable; tap() checks m_loading itself.
    if (!m_permissions || m_loading)
        return QString();
    return m_permissions->howToChange(permission, m_statuses.value(permission, PermissionStatus::denied));
}

QString PermissionsViewModel::intro() const
{
    // One permission that can be changed from here is enough for the tapping instructions. While
    // loading, each hint is empty, so those instructions are shown then too.
    bool anyActionable = false;
    for (RuntimePermission permission : order())
        anyActionable = anyActionable || howToChange(permission).isEmpty();
    if (!anyActionable)
        return QStringLiteral("Este sistema não pede estas permissões aos aplicativos. Veja em cada item como ajustá-lo.");
    return QStringLiteral("Toque em cada permissão para conceder ou abrir as configurações do sistema. Se negar, é "
                          "preciso ajustar nas definições do dispositivo.");
}

QCoro::Task<> PermissionsViewModel::start()
{
    QPointer<PermissionsViewModel> self(this);
    const std::shared_ptr<RuntimePermissions> permissions = m_permissions;
    auto reading = refreshStatuses();
    co_await reading;
    if (!self)
        co_return;
    // Has to follow the first reading: until refreshStatuses() clears m_loading, howToChange()
    // returns empty and the filter below would remove nothing.
    QList<RuntimePermission> pending = pendingOnOpen(m_statuses);
    // A permission the system cannot ask for is not asked for.
    pending.removeIf([this](RuntimePermission permission) { return !howToChange(permission).isEmpty(); });
    if (pending.isEmpty())
        co_return;
    try {
        // All pending permissions go into a single request, after which the page may be gone,
        // hence the check of self below.
        auto asking = permissions->request(pending);
        co_await asking;
    } catch (...) {
        // What the system shows after a refused request is read just below.
        appLog().d(QStringLiteral("[permissões] pedido ao abrir falhou"), std::current_exception());
    }
    if (!self)
        co_return;
    // The outcome of the request is not used directly; the new chips come from this second
    // reading.
    auto again = refreshStatuses();
    co_await again;
}

QCoro::Task<> PermissionsViewModel::refreshStatuses()
{
    QPointer<PermissionsViewModel> self(this);
    const std::shared_ptr<RuntimePermissions> permissions = m_permissions;
    // Statuses are collected here one after another and published together, so the rows do not
    // show a half-finished reading, and a page destroyed midway is left untouched.
    QHash<RuntimePermission, PermissionStatus> statuses;
    for (RuntimePermission permission : order()) {
        auto checking = permissions->status(permission);
        const PermissionStatus status = co_await checking;
        if (!self)
            co_return;
        statuses.insert(permission, status);
    }
    m_statuses = statuses;
    // Cleared before the signal, because rows() and intro() call howToChange(), which gives no
    // hints while m_loading is set.
    m_loading = false;
    emit changed();
}

void PermissionsViewModel::refresh()
{
    if (m_permissions)
        detached(refreshStatuses(), QStringLiteral("[permissões] atualizar"));
}

void PermissionsViewModel::setShown(bool shown)
{
    if (!shown) {
        // Only remembers that the page was hidden. The calls false, true, true cause one reading,
        // and a first call with true causes none, as the flag starts false.
        m_hidden = true;
        return;
    }
    // Before the first reading ends there is nothing to read again.
    if (std::exchange(m_hidden, false) && !m_loading)
        refresh();
}

void PermissionsViewModel::tap(int index)
{
    // The index comes from QML, so it is checked against order() before at(), which requires a
    // valid position.
    if (!m_permissions || m_loading || index < 0 || index >= order().size())
        return;
    if (!howToChange(order().at(index)).isEmpty())
        return; // the row says how to change it; nothing here can
    detached(runTap(order().at(index)), QStringLiteral("[permissões] toque"));
}

QCoro::Task<> PermissionsViewModel::runTap(RuntimePermission permission)
{
    QPointer<PermissionsViewModel> self(this);
    const std::shared_ptr<RuntimePermissions> permissions = m_permissions;
    const PermissionStatus status = m_statuses.value(permission, PermissionStatus::denied);
    // Denied, or not in the map, can still be requested; granted, permanently denied and
    // restricted go to the system settings instead.
    if (status == PermissionStatus::denied) {
        auto asking = permissions->request({permission});
        co_await asking;
    } else {
        auto opening = permissions->openAppSettings();
        co_await opening;
    }
    if (!self)
        co_return;
    // Whichever route was taken, the row is updated from a fresh reading and not from an assumed
    // result.
    auto reading = refreshStatuses();
    co_await reading;
}
