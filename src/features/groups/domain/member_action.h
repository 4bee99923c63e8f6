#pragma once

/// What a member row can offer, in this order; the group screens map each to a
/// repository operation (addContact to a contact request).
enum class MemberAction { AddContact, Promote, Demote, Approve, Reject, Remove };
