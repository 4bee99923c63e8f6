/*
 * Holds the nickname map in memory and moves it through one state change, from Loading to Ready or
 * Failed, after which saves replace it. `build` starts a coroutine that reads and parses the
 * stored text and hands the outcome to `finishLoading`. Lookups answer only in the Ready state.
 * `save` waits for that outcome, publishes a changed copy of the map and then writes the whole of
 * it back. The object must be owned by a shared_ptr, because both coroutines take their references
 * from it.
 */
#include "features/contacts/data/contact_nicknames_notifier.h"

#include "core/json/json_strict.h"
#include "core/text/ecma_text.h"
#include "data/storage/secure_storage_service.h"
#include "data/storage/storage_keys.h"

#include <QCoro/QCoroSignal>
#include <QJsonDocument>
#include <QJsonObject>

ContactNicknamesNotifier::ContactNicknamesNotifier(std::shared_ptr<SecureStorageService> storage, QObject* parent)
    : QObject(parent)
    , m_storage(std::move(storage))
{
}

void ContactNicknamesNotifier::build()
{
    if (m_started)
        return;
    m_started = true;
    // `weak_from_this` gives a usable reference only once a shared_ptr owns the object, so this
    // cannot move into the constructor: the result would find no owner and be dropped.
    load(weak_from_this(), m_storage); // runs on; holds only a weak reference
}

// Static, with both arguments held by the coroutine, so the read can finish after the notifier is
// gone; the lock below then fails and the result is discarded.
QCoro::Task<> ContactNicknamesNotifier::load(std::weak_ptr<ContactNicknamesNotifier> weak,
                                             std::shared_ptr<SecureStorageService> storage)
{
    std::optional<QString> stored;
    std::exception_ptr error;
    try {
        QCoro::Task<std::optional<QString>> reading = storage->read(StorageKeys::contactNicknames);
        stored = co_await std::move(reading);
    } catch (...) {
        error = std::current_exception();
    }
    if (auto self = weak.lock())
        self->finishLoading(error ? ContactNicknameMap() : parse(stored), error);
}

void ContactNicknamesNotifier::finishLoading(ContactNicknameMap map, std::exception_ptr error)
{
    // Only the first outcome counts; a later one must not replace a map that saves may have
    // changed since.
    if (m_status != Status::Loading)
        return;
    m_map = std::move(map);
    m_error = error;
    m_status = error ? Status::Failed : Status::Ready;
    emit changed();
}

std::optional<ContactNickname> ContactNicknamesNotifier::forUsername(const QString& username) const
{
    if (m_status != Status::Ready)
        return std::nullopt;
    // Keys are lower-cased with the same function as in `save`; using another one here could miss
    // entries for letters the two treat differently.
    return m_map.value(EcmaText::toLowerCase(username));
}

std::optional<QString> ContactNicknamesNotifier::listedNickname(const QString& username) const
{
    const std::optional<ContactNickname> entry = forUsername(username);
    return entry ? entry->displayOverride() : std::nullopt;
}

QCoro::Task<> ContactNicknamesNotifier::save(QString username, QString nickname, bool showInLists)
{
    // Keeps the notifier alive across the waits below, even if the caller lets go of it.
    const auto self = shared_from_this();
    // Saving over a map that has not loaded yet would drop every stored nickname.
    while (m_status == Status::Loading) {
        // The state is tested again after each signal. Only `finishLoading` ends this wait, so a
        // save made without `build` would never go on.
        auto loaded = qCoro(this, &ContactNicknamesNotifier::changed);
        co_await std::move(loaded);
    }

    const QString key = EcmaText::toLowerCase(username);
    ContactNicknameMap next = m_status == Status::Ready ? m_map : ContactNicknameMap();
    const QString trimmed = EcmaText::trim(nickname);
    // An empty nickname with showInLists on is still kept as an entry. For example, "  " with the
    // flag off removes the user, while " Bia " with the flag off stores "Bia".
    if (!trimmed.isEmpty() || showInLists)
        next.insert(key, ContactNickname{trimmed, showInLists});
    else
        next.remove(key);

    // Nothing is awaited between copying `m_map` and this assignment, so a second save that starts
    // during the write below builds on this one instead of losing it.
    m_map = next;
    m_status = Status::Ready;
    m_error = nullptr;
    emit changed();

    QCoro::Task<> writing = m_storage->write(StorageKeys::contactNicknames, QString::fromUtf8(next.toJsonText()));
    co_await std::move(writing);
}

ContactNicknameMap ContactNicknamesNotifier::parse(const std::optional<QString>& stored)
{
    if (!stored || stored->isEmpty())
        return {};
    QJsonParseError parseError{};
    const QJsonDocument document = QJsonDocument::fromJson(stored->toUtf8(), &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        return {};
    ContactNicknameMap map;
    try {
        const QJsonObject object = document.object();
        for (auto it = object.begin(); it != object.end(); ++it) {
            // One unsuitable entry empties the whole result, not just its own place. Missing
            // fields are milder: an entry `{}` reads as an empty nickname that is not shown in
            // lists.
            if (!it.value().isObject())
                return {};
            const QJsonObject entry = it.value().toObject();
            ContactNickname nickname;
            nickname.nickname = JsonStrict::text(entry, QStringLiteral("nickname")).value_or(QString());
            nickname.showInLists = JsonStrict::boolean(entry, QStringLiteral("show_in_lists")).value_or(false);
            map.insert(it.key(), nickname);
        }
    } catch (const std::exception&) {
        return {};
    }
    return map;
}
