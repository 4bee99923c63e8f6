#pragma once

#include "core/text/ecma_text.h"

#include <QString>

/// The user a messages engine works for ("" when nobody is signed in). User names match
/// whatever their letter case.
class SignedInUser {
public:
    explicit SignedInUser(QString name)
        : m_name(std::move(name))
        , m_lower(EcmaText::toLowerCase(m_name))
    {
    }

    const QString& name() const { return m_name; }
    /// Whether `sender` names this user.
    bool isMe(const QString& sender) const { return EcmaText::toLowerCase(sender) == m_lower; }

private:
    QString m_name;
    QString m_lower;
};
