/*
 * Backs the page where shared items are sent to chosen users and groups. Once the component is
 * complete, the targets are read from the local cache; toggling keeps the chosen keys, and the
 * rows are rebuilt from both. send() splits the keys into users and groups and starts runSend,
 * which reports by signals. The loading and sending coroutines are not awaited by their callers,
 * so each checks that the object still exists before touching it after a suspension.
 */
#include "features/share/presentation/share_target_view_model.h"

#include "core/logger/app_logger.h"
#include "core/providers/qml_services.h"
#include "core/text/sanitize.h"
#include "data/local/app_database_provider.h"
#include "features/chat/data/message_send_exception.h"
#include "features/forward/domain/forward_targets.h"
#include "features/share/data/share_send_service.h"
#include "shared/models/keyed_rows_model.h"

#include <QVariantMap>

ShareTargetViewModel::ShareTargetViewModel(QObject* parent)
    : QObject(parent)
    , m_targetRows(new KeyedRowsModel({"key", "kind", "label", "chosen"}, this))
{
}

ShareTargetViewModel::~ShareTargetViewModel() = default;

QList<SharedItem> ShareTargetViewModel::itemsFrom(const QVariant& value)
{
    // The stored type must match exactly; a value of another type gives an empty list, which the
    // preview shows as nothing to share.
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
    m_itemsValue = items;
    m_items = itemsFrom(items);
    emit itemsChanged();
}

QString ShareTargetViewModel::previewKind() const
{
    if (m_items.isEmpty())
        return QStringLiteral("empty");
    // Only a single video or other file gets the file preview; one image, one text or several
    // items use the summary.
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

// Must run after a change to the targets or the choice, as the rows hold copies. The label is
// sanitized for display only; the key stays raw, so it still matches the chosen keys and names the
// user to send to.
void ShareTargetViewModel::rebuildTargetRows()
{
    QList<QVariantMap> rows;
    rows.reserve(m_targets.size());
    for (const Target& target : std::as_const(m_targets))
        rows << QVariantMap{{QStringLiteral("key"), target.key},
                            {QStringLiteral("kind"), target.kind},
                            {QStringLiteral("label"), sanitizeForText(target.label)},
                            {QStringLiteral("chosen"), m_chosen.contains(target.key)}};
    m_targetRows->setRows(std::move(rows));
}

void ShareTargetViewModel::componentComplete()
{
    // Without a container no targets are loaded, and send() returns at once.
    m_container = QmlServices::container(this);
    if (m_container)
        loadTargets();
}

QCoro::Task<> ShareTargetViewModel::loadTargets()
{
    // The object may be destroyed while the database is read; the pointer then becomes null and
    // the coroutine stops before using a member.
    QPointer<ShareTargetViewModel> self(this);
    try {
        const std::shared_ptr<AppDatabase> db = m_container->read(appDatabaseProvider);
        auto reading = db->read([](CacheOperations& ops) {
            QList<QVariantMap> rows = ops.customSelect(QStringLiteral(
                "SELECT contact_name AS name FROM contacts_cache ORDER BY lower(contact_name)"));
            // Both results share one list, users first. The alias "name" in the first query tells
            // them apart below, so this query must not return a column of that name.
            rows += ops.customSelect(QStringLiteral(
                "SELECT id, title FROM conversations_cache WHERE type = 'group' ORDER BY lower(title)"));
            return rows;
        });
        const QList<QVariantMap> rows = co_await reading;
        if (!self)
            co_return;
        // Cleared only after the read has succeeded, so a failed read leaves the former targets in
        // place. The catch below touches no member and needs no check of the pointer.
        m_targets.clear();
        for (const QVariantMap& row : rows) {
            if (row.contains(QStringLiteral("name"))) {
                const QString name = row.value(QStringLiteral("name")).toString();
                if (!name.isEmpty())
                    m_targets << Target{QStringLiteral("u:") + name, QStringLiteral("user"), name};
            } else {
                const qint64 id = row.value(QStringLiteral("id")).toLongLong();
                m_targets << Target{QStringLiteral("g:") + QString::number(id), QStringLiteral("group"),
                                    row.value(QStringLiteral("title")).toString()};
            }
        }
        rebuildTargetRows();
        emit targetsChanged();
    } catch (...) {
        appLog().w(QStringLiteral("share: leitura dos destinos falhou"), std::current_exception());
    }
}

void ShareTargetViewModel::toggleTarget(const QString& key)
{
    // Keys stay in the order of choosing. The first chosen user is the one whose conversation
    // receives the items directly; without a user it is the first chosen group.
    if (m_chosen.contains(key))
        m_chosen.removeAll(key);
    else
        m_chosen << key;
    rebuildTargetRows();
    emit targetsChanged();
}

void ShareTargetViewModel::send(const QString& caption)
{
    // Refuses a second send while one is running and after one has succeeded.
    if (m_sending || m_done || !m_container)
        return;
    ForwardTargets targets;
    for (const QString& key : std::as_const(m_chosen)) {
        // Both prefixes are two characters long: "u:ana" becomes the user "ana" and "g:42" the
        // conversation 42.
        if (key.startsWith(QLatin1String("u:")))
            targets.receivers << key.mid(2);
        else
            targets.conversationIds << key.mid(2).toLongLong();
    }
    runSend(targets, caption);
}

QCoro::Task<> ShareTargetViewModel::runSend(ForwardTargets targets, QString caption)
{
    QPointer<ShareTargetViewModel> self(this);
    // Set before the first suspension, so a second tap meets the check in send().
    m_sending = true;
    emit stateChanged();
    try {
        // Held in the coroutine frame so the service outlives its own send(), which reads its
        // members after suspending.
        const std::shared_ptr<ShareSendService> service = m_container->read(shareSendServiceProvider);
        auto sending = service->send(targets, m_items, caption);
        const ShareSendResult result = co_await sending;
        if (!self)
            co_return;
        emit notice(shareResultMessage(result.delivered, result.failed, result.message));
        // Set before the check below, since the conversation opens only for a finished share. A
        // result with nothing delivered leaves it false, and the user can try again.
        if (result.delivered > 0 || result.keepDone)
            m_done = true;
        if (result.openConversationId && m_done)
            emit openRequested(QStringLiteral("/chat/") + QString::number(*result.openConversationId));
    } catch (const MessageSendException& error) {
        appLog().w(QStringLiteral("share send failed"), std::current_exception());
        if (self) {
            // The exception's own message is shown when it has one; other exceptions get the
            // general text.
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
    // Reached after success and after a caught failure alike, so the page does not stay in the
    // sending state.
    m_sending = false;
    emit stateChanged();
}
