/*
 * Holds the two rules of a message write that need code: how a server time becomes milliseconds,
 * and when a write would leave the stored row as it is.
 */
#include "data/local/stores/message_write.h"

#include "data/local/invalid_data_exception.h"

#include <limits>

namespace {

// A whole-number time below this is taken as seconds.
constexpr qint64 kMessageWriteSecondsBelow = 10'000'000'000LL;

// The test is one-sided: an absent write matches anything, but a present one, even null, must
// equal the stored value.
template <typename T> bool messageWriteSameWhenPresent(const Value<T>& write, const Value<T>& stored)
{
    return !write.present() || write == stored;
}

template <typename T> bool messageWriteSameWhenPresent(const std::optional<T>& write, const std::optional<T>& stored)
{
    return !write || write == stored;
}

} // namespace

qint64 MessageWrite::millisOfServerTime(qint64 value)
{
    if (value >= kMessageWriteSecondsBelow)
        return value;
    // Only the low end can overflow, since the largest value left here is 9,999,999,999. The
    // division rounds toward zero, so the smallest accepted value, -9223372036854775, still fits
    // after the multiplication.
    if (value < std::numeric_limits<qint64>::min() / 1000)
        throw InvalidDataException(QStringLiteral("\"timestamp\" is out of range"));
    return value * 1000;
}

bool MessageWrite::changesNothingOver(const MessageWrite& s) const
{
    const auto same = [](const auto& write, const auto& stored) { return messageWriteSameWhenPresent(write, stored); };
    // Members that are always written are compared directly, because an empty one would clear the
    // stored value; the others go through same(). A write without an id does not match a record
    // that has one.
    return id == s.id && conversationId == s.conversationId && sender == s.sender && isRead == s.isRead &&
        clientNonce == s.clientNonce && integrationPayload == s.integrationPayload && editedFromId == s.editedFromId &&
        myReaction == s.myReaction && reactionsJson == s.reactionsJson && same(receiver, s.receiver) &&
        same(localPath, s.localPath) && same(replyToId, s.replyToId) &&
        same(replySourceConversationId, s.replySourceConversationId) && same(forwardedFrom, s.forwardedFrom) &&
        same(forwardedFromDisplayName, s.forwardedFromDisplayName) && same(caption, s.caption) && same(body, s.body) &&
        same(fileName, s.fileName) && same(fileMime, s.fileMime) && same(fileSize, s.fileSize) &&
        same(audioDuration, s.audioDuration) && same(linkPreview, s.linkPreview) &&
        same(replyMissing, s.replyMissing) && same(audioPlayed, s.audioPlayed) && same(isFavorite, s.isFavorite) &&
        same(timestamp, s.timestamp) && same(msgType, s.msgType) && same(status, s.status);
}
