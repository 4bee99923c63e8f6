#pragma once

#include <QJsonObject>

/// True when the server marked the event as a replay of one sent before ("_replay" at the
/// top level or inside a "data" object): a boolean true, a number other than 0, the text
/// "1" or any letter case of "true".
bool eventoEhReenvio(const QJsonObject& event);
