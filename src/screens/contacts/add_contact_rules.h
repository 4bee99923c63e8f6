#pragma once

#include <QString>

/// The user-name field of the add-contact form after an edit: the kept text and the caret.
struct AddContactNameEdit {
    QString text;
    int cursor = 0;

    bool operator==(const AddContactNameEdit&) const = default;
};

// The rules of the add-contact form.
namespace AddContactRules {

inline constexpr int kMaxUsernameLength = 10;
inline constexpr int kMaxMessageLength = 500;

/// What the user-name field keeps of an edit, typed or pasted: only the characters a to z
/// and 0 to 9 (capitals, blanks and everything else are dropped, not converted), at most
/// the first 10 of them. The caret stays after the kept character it followed.
AddContactNameEdit filterUsername(const QString& edited, int cursor);

enum class UsernameProblem { None, Empty, Invalid };

/// The trimmed name must not be empty and must match ^[a-z0-9]{2,10}$.
UsernameProblem checkUsername(const QString& text);

/// True when the message is longer than 500 UTF-16 code units.
bool messageTooLong(const QString& text);

} // namespace AddContactRules
