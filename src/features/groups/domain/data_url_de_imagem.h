#pragma once

#include "features/groups/domain/imagem_data_url.h"

#include <QByteArray>
#include <QString>

/// Largest group image accepted, in bytes (4 MiB, inclusive).
inline constexpr qsizetype kMaxGroupImageBytes = 4194304;

/// Checks a picked image and encodes it as a data URL. In this order: no bytes, "O arquivo
/// está vazio."; more than 4 MiB, "A imagem passa de 4 MB. Escolha uma menor."; an
/// extension (after the path's last ".", any case) other than png, jpg, jpeg, webp or gif,
/// "Formato não suportado. Use PNG, JPG, WEBP ou GIF.".
ImagemDataUrl dataUrlDeImagem(const QByteArray& bytes, const QString& filePath);
