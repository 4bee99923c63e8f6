/*
 * Converts group permissions between the wire and the struct, and makes changed copies of them.
 * Reading is lenient for the flags and strict for the count, while writing gives plain booleans
 * and an integer in a fixed key order. The copying methods leave the original untouched.
 */
#include "features/groups/domain/group_permissions.h"

#include "core/json/json_read.h"
#include "core/json/json_strict.h"
#include "core/text/ecma_text.h"

#include <QHash>

#include <cmath>

namespace {

// Reading and writing share these keys, but `withFlag` spells the six flag keys out again: a
// renamed key must change in both places.
const QString kEdit = QStringLiteral("edit_group_settings");
const QString kSend = QStringLiteral("send_messages");
const QString kAdd = QStringLiteral("add_members");
const QString kRemove = QStringLiteral("remove_members");
const QString kInvite = QStringLiteral("invite_link_or_qr");
const QString kApprove = QStringLiteral("approve_new_members");
const QString kRequired = QStringLiteral("approve_members_required");

bool flag(const QJsonValue& value)
{
    if (value.isBool())
        return value.toBool();
    // The fraction is dropped before comparing: 1 and 1.9 are true, while 0.9, 2 and -1 are false.
    if (value.isDouble())
        return std::trunc(value.toDouble()) == 1.0;
    const std::optional<QString> text = JsonRead::text(value);
    if (!text)
        return false;
    // Trimmed and lowered first, so " Yes " counts as true; "2" and "sim" do not.
    const QString t = EcmaText::toLowerCase(EcmaText::trim(*text));
    return t == u"1" || t == u"true" || t == u"yes" || t == u"on";
}

} // namespace

GroupPermissions GroupPermissions::fromJson(const QJsonObject& json)
{
    GroupPermissions p;
    p.canEditGroupSettings = flag(json.value(kEdit));
    // Overwrites the struct's default of true: an object without "send_messages" reads as not
    // allowed to send.
    p.canSendMessages = flag(json.value(kSend));
    p.canAddMembers = flag(json.value(kAdd));
    p.canRemoveMembers = flag(json.value(kRemove));
    p.canInviteLinkOrQr = flag(json.value(kInvite));
    p.requireApproveMembers = flag(json.value(kApprove));
    p.approveMembersRequired = JsonStrict::integer(json, kRequired).value_or(0);
    return p;
}

OrderedJsonMembers GroupPermissions::toJson() const
{
    // The order of this list is the order on the wire, so a new key must be placed where the
    // server expects it.
    return {{kEdit, canEditGroupSettings},  {kSend, canSendMessages},
            {kAdd, canAddMembers},          {kRemove, canRemoveMembers},
            {kInvite, canInviteLinkOrQr},   {kApprove, requireApproveMembers},
            {kRequired, approveMembersRequired}};
}

GroupPermissions GroupPermissions::copyWith(std::optional<bool> edit, std::optional<bool> send, std::optional<bool> add,
                                            std::optional<bool> remove, std::optional<bool> invite,
                                            std::optional<bool> approve, std::optional<qint64> required) const
{
    // Only an absent argument keeps the old value; a given false or 0 is a real change. Calls go
    // by position, so two swapped flags would still compile.
    GroupPermissions p = *this;
    p.canEditGroupSettings = edit.value_or(p.canEditGroupSettings);
    p.canSendMessages = send.value_or(p.canSendMessages);
    p.canAddMembers = add.value_or(p.canAddMembers);
    p.canRemoveMembers = remove.value_or(p.canRemoveMembers);
    p.canInviteLinkOrQr = invite.value_or(p.canInviteLinkOrQr);
    p.requireApproveMembers = approve.value_or(p.requireApproveMembers);
    p.approveMembersRequired = required.value_or(p.approveMembersRequired);
    return p;
}

// Hashes the same seven fields that the defaulted == compares, so equal permissions give equal
// hashes, as QHash requires. A field hashed here but left out of the comparison would break that.
size_t qHash(const GroupPermissions& p, size_t seed)
{
    return qHashMulti(seed, p.canEditGroupSettings, p.canSendMessages, p.canAddMembers, p.canRemoveMembers,
                      p.canInviteLinkOrQr, p.requireApproveMembers, p.approveMembersRequired);
}

GroupPermissions GroupPermissions::withFlag(QStringView key, bool on) const
{
    // Starts from a copy, so an unknown key returns the same permissions.
    // "approve_members_required" also ends that way, because it names the count and not a flag.
    GroupPermissions next = *this;
    if (key == u"send_messages")
        next.canSendMessages = on;
    else if (key == u"edit_group_settings")
        next.canEditGroupSettings = on;
    else if (key == u"add_members")
        next.canAddMembers = on;
    else if (key == u"remove_members")
        next.canRemoveMembers = on;
    else if (key == u"invite_link_or_qr")
        next.canInviteLinkOrQr = on;
    else if (key == u"approve_new_members")
        next.requireApproveMembers = on;
    return next;
}
