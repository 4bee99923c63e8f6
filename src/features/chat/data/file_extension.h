#pragma once

#include <QString>

/// The text after the last "." of the name's last path element, lower-cased; empty when
/// there is no "." or the only one starts the name (".profile").
QString fileExtension(const QString& name);
