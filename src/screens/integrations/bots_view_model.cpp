/*
 * Lists a company's bots and creates them, disables them or issues new tokens for them. The
 * invokable methods hand over to coroutines that call the repository and then check that the page
 * still exists before signalling. Creating and disabling end in a reload because they change the
 * rows, while a regenerated token is passed on by signal and the list is left alone.
 */
#include "screens/integrations/bots_view_model.h"

#include "features/integrations/data/integrations_repository.h"

#include <QPointer>

BotsViewModel::BotsViewModel(QObject* parent)
    : IntegrationsPageModel({"botId", "displayName", "avatar", "handle"}, parent)
{
}

QCoro::Task<Result<QList<QVariantMap>>> BotsViewModel::fetchRows(std::shared_ptr<IntegrationsRepository> repository,
                                                                qint64 companyId)
{
    QCoro::Task<Result<QList<Bot>>> pending = repository->listBots(companyId);
    const Result<QList<Bot>> bots = co_await std::move(pending);
    if (bots.isErr())
        co_return Err(bots.error(), bots.cause());
    // Row keys repeat the role names from the constructor, so renaming one means renaming both. A
    // bot without an avatar gets an empty string, and the handle is computed by the bot itself.
    QList<QVariantMap> rows;
    for (const Bot& bot : bots.value())
        rows << QVariantMap{{QStringLiteral("botId"), bot.id},
                            {QStringLiteral("displayName"), bot.displayName},
                            {QStringLiteral("avatar"), bot.avatar.value_or(QString())},
                            {QStringLiteral("handle"), bot.handle()}};
    co_return Ok(rows);
}

// Blanks do not count: slug " " with name "Ana" is incomplete, while " ana " with "Ana" passes and
// is trimmed when sent.
bool BotsViewModel::draftComplete(const QString& slug, const QString& displayName)
{
    return !slug.trimmed().isEmpty() && !displayName.trimmed().isEmpty();
}

void BotsViewModel::createBot(const QString& slug, const QString& displayName)
{
    createBotNow(slug, displayName);
}

void BotsViewModel::disableBot(qint64 botId)
{
    disableBotNow(botId);
}

void BotsViewModel::regenerateToken(qint64 botId)
{
    regenerateTokenNow(botId);
}

// Both strings are copied into the coroutine, so they outlive the caller's references.
QCoro::Task<> BotsViewModel::createBotNow(QString slug, QString displayName)
{
    QPointer<BotsViewModel> self(this);
    const std::shared_ptr<IntegrationsRepository> repository = this->repository();
    // The draft is checked again here because a caller need not have asked draftComplete() first;
    // an incomplete one ends without a signal.
    if (!repository || !draftComplete(slug, displayName))
        co_return;
    // The repository takes the name before the slug, the reverse of this method's own order. Both
    // are strings, so a mix-up would compile.
    QCoro::Task<Result<qint64>> pending = repository->createBot(companyId(), displayName.trimmed(), slug.trimmed());
    const Result<qint64> created = co_await std::move(pending);
    if (!self)
        co_return;
    if (created.isErr())
        emit actionFailed(created.error());
    else
        reload();
}

QCoro::Task<> BotsViewModel::disableBotNow(qint64 botId)
{
    QPointer<BotsViewModel> self(this);
    const std::shared_ptr<IntegrationsRepository> repository = this->repository();
    if (!repository)
        co_return;
    // Here the bot id comes first and the company second, unlike createBot. Both are qint64, so
    // the compiler would not notice a swap.
    QCoro::Task<Result<void>> pending = repository->deleteBot(botId, companyId());
    const Result<void> disabled = co_await std::move(pending);
    if (!self)
        co_return;
    // The row goes away or changes through the reload, not by editing the model here.
    if (disabled.isErr())
        emit actionFailed(disabled.error());
    else
        reload();
}

QCoro::Task<> BotsViewModel::regenerateTokenNow(qint64 botId)
{
    QPointer<BotsViewModel> self(this);
    const std::shared_ptr<IntegrationsRepository> repository = this->repository();
    if (!repository)
        co_return;
    QCoro::Task<Result<CreatedBotToken>> pending = repository->regenerateBotToken(botId, companyId());
    const Result<CreatedBotToken> issued = co_await std::move(pending);
    if (!self)
        co_return;
    if (issued.isErr())
        emit actionFailed(issued.error());
    else
        emit tokenIssued(issued.value().tokenOnce);
}
