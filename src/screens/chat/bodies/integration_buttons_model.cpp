/*
 * Turns a message's payload into rows of buttons and carries out a press: a link goes to the
 * opener, a reply is posted to the server. A new payload or message id runs rebuild, which works
 * out the buttons, and showRows lays the answered and busy state over them. A press on a reply
 * button marks it busy and starts postback, which ends that state when the server has answered. A
 * counter raised with each new message id lets postback recognise an answer that comes too late
 * and drop it.
 */
#include "screens/chat/bodies/integration_buttons_model.h"

#include "core/json/ordered_json.h"
#include "core/logger/app_logger.h"
#include "core/providers/qml_services.h"
#include "core/text/sanitize.h"
#include "data/http/api_client.h"
#include "data/links/link_opener.h"
#include "data/links/link_opener_provider.h"
#include "data/session/session_api_client_provider.h"
#include "features/chat/domain/message.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QPointer>

#include <QJSValue>

#include <exception>
#include <stdexcept>

namespace {

std::optional<QJsonObject> buttonsPayloadOf(QVariant value)
{
    // A value from QML may come wrapped in a QJSValue; it is unwrapped first so that the tests
    // below see what it holds.
    if (value.typeId() == qMetaTypeId<QJSValue>())
        value = value.value<QJSValue>().toVariant();
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    if (value.typeId() == QMetaType::QString)
        return Message::parseIntegrationPayload(QJsonValue(value.toString()));
    return Message::parseIntegrationPayload(QJsonValue::fromVariant(value));
}

// Gives an id only for a whole number above zero: "42" gives 42, while 0, -3 and "abc" give none.
std::optional<qint64> buttonsServerId(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    bool ok = false;
    const qint64 id = value.toLongLong(&ok);
    return ok && id > 0 ? std::optional<qint64>(id) : std::nullopt;
}

// The server's refusal in its text form.
QString buttonsReplyError(const QJsonValue& error)
{
    if (error.isString())
        return error.toString();
    if (error.isObject())
        return QString::fromUtf8(QJsonDocument(error.toObject()).toJson(QJsonDocument::Compact));
    if (error.isArray())
        return QString::fromUtf8(QJsonDocument(error.toArray()).toJson(QJsonDocument::Compact));
    // What is left is a plain value: 404 reads "404", true reads "true".
    return error.toVariant().toString();
}

// In the order of IntegrationButtonsModel::Role.
QList<KeyedListModel<IntegrationButtonTile>::Role> integrationButtonRoles()
{
    using R = const IntegrationButtonTile&;
    return {
        {"buttonId", [](R b) { return QVariant(b.buttonId); }},
        {"text", [](R b) { return QVariant(b.text); }},
        {"isLink", [](R b) { return QVariant(b.isLink); }},
        {"answered", [](R b) { return QVariant(b.answered); }},
        {"pending", [](R b) { return QVariant(b.pending); }},
    };
}

} // namespace

IntegrationButtonsModel::IntegrationButtonsModel(QObject* parent)
    : KeyedListModel([](const IntegrationButtonTile& tile) { return tile.key; }, integrationButtonRoles(), parent)
{
}

IntegrationButtonsModel::~IntegrationButtonsModel() = default;

void IntegrationButtonsModel::componentComplete()
{
    ProviderContainer* container = QmlServices::container(this);
    // Services given before completion through setServices are kept.
    if (!container || m_api)
        return;
    try {
        m_api = container->read(sessionApiClientProvider);
        m_opener = container->read(linkOpenerProvider);
    } catch (const std::exception& error) {
        // A failed read is only logged; a later press then ends in a failure notice.
        appLog().w(QStringLiteral("[botoes] sem cliente do servidor"), LoggedError(error));
    }
}

void IntegrationButtonsModel::setServices(std::shared_ptr<ApiClient> api, std::shared_ptr<LinkOpener> opener)
{
    m_api = std::move(api);
    m_opener = std::move(opener);
}

void IntegrationButtonsModel::setPayload(const QVariant& payload)
{
    if (payload == m_payload)
        return;
    m_payload = payload;
    emit inputChanged();
    rebuild();
}

void IntegrationButtonsModel::setMessageId(const QVariant& id)
{
    if (id == m_messageId)
        return;
    m_messageId = id;
    // Raised before any signal goes out, so a reply still running counts as outdated from here on.
    ++m_messageGeneration;
    m_answered.clear();
    emit inputChanged();
    if (busy()) {
        // Cleared directly, as setBusyId would first draw the previous message's buttons again;
        // rebuild below draws the new ones.
        m_busyId.clear();
        emit busyChanged();
    }
    rebuild();
}

void IntegrationButtonsModel::rebuild()
{
    // The choice of buttons also depends on whether the server holds the message, so a new id
    // needs a rebuild as much as a new payload does.
    m_buttons = IntegrationButton::shownButtons(buttonsPayloadOf(m_payload), buttonsServerId(m_messageId).has_value());
    showRows();
}

void IntegrationButtonsModel::showRows()
{
    QList<IntegrationButtonTile> tiles;
    tiles.reserve(m_buttons.size());
    for (const IntegrationButton& button : std::as_const(m_buttons)) {
        const bool reply = button.kind == IntegrationButton::Kind::reply;
        const bool answered = reply && m_answered.contains(button.id);
        // A reply "Sim" that was answered shows "Sim ✓". A link is never answered or pending. The
        // test for an empty busy id keeps a reply button without an id from looking pending while
        // nothing runs.
        tiles.append({button.id, button.id,
                      sanitizeForText(answered ? button.text() + QStringLiteral(" ✓") : button.text()), !reply,
                      answered, reply && !m_busyId.isEmpty() && m_busyId == button.id});
    }
    // Only the key is altered: two buttons with the id "a" get different keys, but both keep "a"
    // as the buttonId.
    makeKeysUnique(tiles, &IntegrationButtonTile::key);
    // One row per button in the same order, which lets press use a row number as an index into
    // m_buttons.
    setRows(std::move(tiles));
}

void IntegrationButtonsModel::setBusyId(const QString& id)
{
    if (id == m_busyId)
        return;
    m_busyId = id;
    showRows();
    emit busyChanged();
}

void IntegrationButtonsModel::press(int row)
{
    if (row < 0 || row >= count() || busy())
        return;
    // A copy, because a handler of the signals sent below may set another payload and so replace
    // m_buttons.
    const IntegrationButton button = m_buttons.at(row);
    if (button.kind == IntegrationButton::Kind::link) {
        const std::optional<QString> failure = m_opener ? m_opener->open(button.url) : LinkOpener::failureText();
        if (failure)
            emit notice(*failure);
        return;
    }
    const std::optional<qint64> id = buttonsServerId(m_messageId);
    if (!id || button.id.isEmpty() || m_answered.contains(button.id))
        return;
    // Must come before postback, which runs at once up to its first wait: without a client it
    // finishes inside the call, and a busy state set afterwards would never end.
    setBusyId(button.id);
    postback(*id, button.id);
}

// Handles every failure itself and ends the busy state while the model lives.
QCoro::Task<> IntegrationButtonsModel::postback(qint64 messageId, QString buttonId)
{
    // The model may be destroyed during the wait, so what is needed until then is held in copies
    // and the model itself only through a weak pointer.
    QPointer<IntegrationButtonsModel> self(this);
    const quint64 generation = m_messageGeneration;
    const std::shared_ptr<ApiClient> api = m_api;
    std::optional<QString> failure;
    bool accepted = false;
    try {
        if (!api)
            throw std::runtime_error("no HTTP client");
        const QString path = QStringLiteral("/api/integration_interactive_reply.php");
        const QByteArray body =
            orderedJsonObject({{QStringLiteral("message_id"), messageId}, {QStringLiteral("button_id"), buttonId}});
        auto sending = api->post(path, body, QByteArrayLiteral("application/json"));
        const HttpResponse reply = co_await sending;
        QJsonValue json = reply.json;
        // When the client delivered no JSON, the body is parsed here, and only an object is taken
        // from it.
        if (json.isUndefined()) {
            const QJsonDocument document = QJsonDocument::fromJson(reply.body);
            if (document.isObject())
                json = document.object();
        }
        const QJsonObject object = json.toObject();
        // Only the boolean true counts as accepted; {"success": 1} is a refusal.
        accepted = json.isObject() && object.value(QLatin1String("success")) == QJsonValue(true);
        if (!accepted) {
            const QJsonValue error = object.value(QLatin1String("error"));
            const QString text = json.isObject() && !error.isUndefined() && !error.isNull() ? buttonsReplyError(error)
                                                                                             : QString();
            // {"success": false, "error": "Expirado"} shows "Expirado"; a missing, null or empty
            // error shows the fixed text.
            failure = text.isEmpty() ? replyFailedText() : text;
        }
    } catch (const std::exception& error) {
        appLog().w(QStringLiteral("[botoes] resposta não enviada"), LoggedError(error));
        failure = replyFailedText();
    }
    if (!self || self->m_messageGeneration != generation)
        co_return; // gone, or showing another message by now
    // Marked before the busy state ends, so the redraw takes the button straight from pending to
    // answered and it cannot be pressed in between.
    if (accepted)
        self->m_answered.insert(buttonId);
    self->setBusyId({});
    if (accepted)
        self->showRows();
    // Sent after the busy state has ended, so the user can press again once the notice shows.
    if (failure)
        emit self->notice(sanitizeForText(*failure));
}
