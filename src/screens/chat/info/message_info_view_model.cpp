#include "screens/chat/info/message_info_view_model.h"

#include "core/logger/app_logger.h"
#include "core/providers/qml_services.h"
#include "core/text/sanitize.h"
#include "core/user/avatar_address.h"
#include "data/http/server_base_url.h"
#include "features/chat/data/messages_api_provider.h"
#include "screens/chat/info/message_info_rules.h"

namespace {

QVariantList infoRowsForView(const QList<MessageInfoRules::Row>& rows)
{
    const QString base = serverBaseUrl().toString();
    QVariantList out;
    for (const MessageInfoRules::Row& row : rows) {
        QVariantList lines;
        for (const MessageInfoRules::Line& line : row.lines)
            lines.append(QVariantMap{{QStringLiteral("label"), line.label},
                                     {QStringLiteral("value"), sanitizeForText(line.value)}});
        out.append(QVariantMap{{QStringLiteral("name"), sanitizeForText(row.name)},
                               {QStringLiteral("userName"), row.userName},
                               {QStringLiteral("avatarUrl"), avatarAddress(base, row.userName).value_or(QString())},
                               {QStringLiteral("lines"), lines}});
    }
    return out;
}

} // namespace

MessageInfoViewModel::MessageInfoViewModel(QObject* parent)
    : QObject(parent)
{
}

MessageInfoViewModel::~MessageInfoViewModel() = default;

void MessageInfoViewModel::componentComplete()
{
    m_completed = true;
    m_container = QmlServices::container(this);
    load();
}

void MessageInfoViewModel::setMessageId(qint64 id)
{
    if (id == m_messageId)
        return;
    m_messageId = id;
    emit messageIdChanged();
    if (m_completed)
        load();
}

QString MessageInfoViewModel::reactionsTabLabel() const
{
    return MessageInfoRules::reactionsTabLabel(m_reactions.size());
}

void MessageInfoViewModel::load()
{
    disconnect(m_connection);
    m_lease.reset();
    m_recipients.clear();
    m_reactions.clear();
    m_state = QStringLiteral("loading");
    std::shared_ptr<AsyncValue<QJsonObject>> value;
    if (m_container && m_messageId > 0) {
        try {
            m_lease = m_container->lease(messageInfoProvider(m_messageId));
            value = m_lease.get();
        } catch (const std::exception& error) {
            appLog().w(QStringLiteral("[info] dados da mensagem indisponíveis"), error);
        }
    }
    if (!value) {
        if (m_messageId > 0 || m_completed)
            m_state = QStringLiteral("failed");
        emit changed();
        return;
    }
    m_connection = connect(value.get(), &AsyncValueBase::changed, this, [this, weak = std::weak_ptr(value)] {
        if (const auto current = weak.lock())
            show(*current);
    });
    show(*value);
}

void MessageInfoViewModel::show(const AsyncValue<QJsonObject>& value)
{
    if (value.isLoading()) {
        m_state = QStringLiteral("loading");
    } else if (value.hasError() || !value.value()) {
        m_state = QStringLiteral("failed");
    } else {
        const MessageInfoRules::Content content = MessageInfoRules::parse(*value.value());
        m_state = content.ok ? QStringLiteral("ready") : QStringLiteral("failed");
        m_recipients = infoRowsForView(content.recipients);
        m_reactions = infoRowsForView(content.reactions);
    }
    emit changed();
}
