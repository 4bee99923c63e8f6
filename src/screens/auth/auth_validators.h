#pragma once

#include <QString>

// The form rules of the sign-in screens. Each answers the error text to show under the
// field, or an empty text when the value is valid.
namespace AuthValidators {

/// Login and password reset: trimmed and lower-cased; empty: "Informe seu usuário.";
/// not 2 to 10 lower-case letters or digits: "Use 2 a 10 letras minúsculas ou números.".
QString loginUsername(const QString& value);

/// Registration: as above but "Informe um usuário." when empty, and "Este usuário já está
/// em uso." when the last availability answer said the name is taken.
QString registerUsername(const QString& value, bool taken);

/// Login password, not trimmed: empty: "Informe sua senha."; under 4 characters:
/// "A senha precisa de pelo menos 4 caracteres.".
QString loginPassword(const QString& value);

/// A new password: under 4 characters (empty included): "A senha precisa de pelo menos 4
/// caracteres.".
QString newPassword(const QString& value);

/// The confirmation must equal the password exactly: "As senhas não coincidem.".
QString confirmation(const QString& value, const QString& password);

/// A required name: the trimmed value must not be empty: "Campo obrigatório.".
QString requiredField(const QString& value);

} // namespace AuthValidators
