#pragma once

#include "core/json/ordered_json.h"

#include <QJsonObject>
#include <QStringView>

#include <optional>

/// What the members of a group may do. Wire keys, in this order: "edit_group_settings",
/// "send_messages", "add_members", "remove_members", "invite_link_or_qr",
/// "approve_new_members" (flags) and "approve_members_required" (a count).
struct GroupPermissions {
    bool canEditGroupSettings = false;
    bool canSendMessages = true;
    bool canAddMembers = false;
    bool canRemoveMembers = false;
    bool canInviteLinkOrQr = false;
    bool requireApproveMembers = false;
    qint64 approveMembersRequired = 0;

    /// Reads a "permissions" object. A flag is true for the boolean true, a number whose
    /// truncation is 1, or a text that is "1", "true", "yes" or "on" (trimmed, any case);
    /// anything else, a missing key included, is false. The count must be a JSON number
    /// (truncated; missing gives 0), else JsonTypeError.
    static GroupPermissions fromJson(const QJsonObject& json);

    /// The seven wire keys in the order above: six booleans and an integer.
    OrderedJsonMembers toJson() const;

    GroupPermissions copyWith(std::optional<bool> canEditGroupSettings = std::nullopt,
                              std::optional<bool> canSendMessages = std::nullopt,
                              std::optional<bool> canAddMembers = std::nullopt,
                              std::optional<bool> canRemoveMembers = std::nullopt,
                              std::optional<bool> canInviteLinkOrQr = std::nullopt,
                              std::optional<bool> requireApproveMembers = std::nullopt,
                              std::optional<qint64> approveMembersRequired = std::nullopt) const;

    /// These permissions with the flag of one wire key (a screen's switch) set to `on`; the
    /// same permissions for a key that names no flag.
    GroupPermissions withFlag(QStringView key, bool on) const;

    friend bool operator==(const GroupPermissions&, const GroupPermissions&) = default;
};

size_t qHash(const GroupPermissions& permissions, size_t seed = 0);
