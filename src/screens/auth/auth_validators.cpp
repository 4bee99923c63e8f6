/*
 * Turns field text into an error message, with an empty string meaning the value passes. Both
 * user-name rules go through one shared helper, and the login password rule ends in the
 * new-password rule, so a change to either shared rule reaches more than one form. No state is
 * kept between calls.
 */
#include "screens/auth/auth_validators.h"

#include "screens/auth/username_input.h"

namespace AuthValidators {

namespace {

QString usernameShape(const QString& value, const QString& emptyText)
{
    // Only the message is returned, so a caller that sends the name must repeat this trim and
    // lower-casing; " Ana " is judged as "ana".
    const QString name = value.trimmed().toLower();
    if (name.isEmpty())
        return emptyText;
    if (!UsernameInput::isValidUsername(name))
        return QStringLiteral("Use 2 a 10 letras minúsculas ou números.");
    return {};
}

} // namespace

QString loginUsername(const QString& value)
{
    return usernameShape(value, QStringLiteral("Informe seu usuário."));
}

QString registerUsername(const QString& value, bool taken)
{
    const QString shape = usernameShape(value, QStringLiteral("Informe um usuário."));
    if (!shape.isEmpty())
        return shape;
    if (taken)
        return QStringLiteral("Este usuário já está em uso.");
    return {};
}

QString loginPassword(const QString& value)
{
    if (value.isEmpty())
        return QStringLiteral("Informe sua senha.");
    return newPassword(value);
}

QString newPassword(const QString& value)
{
    // Counts UTF-16 units untrimmed, so four spaces pass.
    if (value.size() < 4)
        return QStringLiteral("A senha precisa de pelo menos 4 caracteres.");
    return {};
}

QString confirmation(const QString& value, const QString& password)
{
    if (value != password)
        return QStringLiteral("As senhas não coincidem.");
    return {};
}

QString requiredField(const QString& value)
{
    if (value.trimmed().isEmpty())
        return QStringLiteral("Campo obrigatório.");
    return {};
}

} // namespace AuthValidators
