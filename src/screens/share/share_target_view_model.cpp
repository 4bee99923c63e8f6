/*
 * Holds the items given to the share page, derives the preview from them and runs one send at a
 * time as a coroutine. The preview getters read the typed list that setItems extracts from the
 * route's value. A send needs the container fetched in componentComplete and is dropped before
 * that. While a send runs, and for good once one has counted as done, further sends are refused.
 */
#include "screens/share/share_target_view_model.h"

#include "core/logger/app_logger.h"
#include "core/providers/qml_services.h"
#include "core/text/sanitize.h"
#include "features/chat/data/message_send_exception.h"
#include "features/forward/domain/forward_targets.h"
#include "features/share/data/share_send_service.h"
#include "services/session/session_providers.h"

#include <QVariantMap>

ShareTargetViewModel::ShareTargetViewModel(QObject* parent)
    : QObject(parent)
{
}

ShareTargetViewModel::~ShareTargetViewModel() = default;

QList<SharedItem> ShareTargetViewModel::itemsFrom(const QVariant& value)
{
    // The stored type must match exactly: a QVariantList is not converted, it counts as no items.
    if (value.metaType() == QMetaType::fromType<QList<SharedItem>>())
        return value.value<QList<SharedItem>>();
    return {};
}

QString ShareTargetViewModel::summaryOf(const QList<SharedItem>& items)
{
    QStringList parts;
    for (const SharedItem& item : items) {
        const QString text = item.summary();
        if (!text.isEmpty())
            parts << text;
    }
    return parts.join(QStringLiteral(", "));
}

void ShareTargetViewModel::setItems(const QVariant& items)
{
    // Both forms are stored before the signal, because bindings on the count and the preview read
    // them again as soon as it fires.
    m_itemsValue = items;
    m_items = itemsFrom(items);
    emit itemsChanged();
}

QString ShareTargetViewModel::previewKind() const
{
    if (m_items.isEmpty())
        return QStringLiteral("empty");
    // One PDF-like item gives "file"; one image, one text or two files give "summary".
    if (m_items.size() == 1 && m_items.first().kind != SharedKind::text && m_items.first().kind != SharedKind::image)
        return QStringLiteral("file");
    return QStringLiteral("summary");
}

QString ShareTargetViewModel::previewText() const
{
    if (m_items.isEmpty())
        return QStringLiteral("Nada para compartilhar.");
    return sanitizeForText(summaryOf(m_items));
}

void ShareTargetViewModel::componentComplete()
{
    m_container = QmlServices::container(this);
}

void ShareTargetViewModel::send(const QStringList& receivers, const QVariantList& groupIds, const QString& caption)
{
    if (m_sending || m_done || !m_container)
        return;
    ForwardTargets targets;
    targets.receivers = receivers;
    for (const QVariant& id : groupIds)
        targets.conversationIds << id.toLongLong();
    runSend(targets, caption);
}

QCoro::Task<> ShareTargetViewModel::runSend(ForwardTargets targets, QString caption)
{
    // The page can be destroyed while the send is awaited, so members are touched after the wait
    // only once this pointer has been checked.
    QPointer<ShareTargetViewModel> self(this);
    m_sending = true;
    emit stateChanged();
    try {
        const std::shared_ptr<ShareSendService> service = m_container->read(shareSendServiceProvider);
        auto sending = service->send(targets, m_items, caption);
        const ShareSendResult result = co_await sending;
        if (!self)
            co_return;
        emit notice(shareResultMessage(result.delivered, result.failed, result.message));
        // With 2 delivered and 1 failed the page is done; with 0 delivered it stays open for
        // another try, unless the result asks to keep it done.
        if (result.delivered > 0 || result.keepDone)
            m_done = true;
        if (result.openConversationId && m_done)
            emit openRequested(QStringLiteral("/chat/") + QString::number(*result.openConversationId));
    } catch (const MessageSendException& error) {
        appLog().w(QStringLiteral("share send failed"), std::current_exception());
        if (self) {
            const QString reason = error.message().trimmed();
            emit notice(reason.isEmpty() ? QStringLiteral("Não foi possível compartilhar.") : reason);
        }
    } catch (...) {
        appLog().w(QStringLiteral("share send failed"), std::current_exception());
        if (self)
            emit notice(QStringLiteral("Não foi possível compartilhar."));
    }
    if (!self)
        co_return;
    // The caught failures arrive here too, so a failed send can be repeated.
    m_sending = false;
    emit stateChanged();
}
