/*
 * Checks a picked image by size and file extension, then encodes it as text that
 * GroupsApi::updateSettings can send. The result holds either the data URL or the message for the
 * user, never both.
 */
#include "features/groups/domain/data_url_de_imagem.h"

#include "core/text/ecma_text.h"

ImagemDataUrl dataUrlDeImagem(const QByteArray& bytes, const QString& filePath)
{
    if (bytes.isEmpty())
        return {std::nullopt, QStringLiteral("O arquivo está vazio.")};
    if (bytes.size() > kMaxGroupImageBytes)
        return {std::nullopt, QStringLiteral("A imagem passa de 4 MB. Escolha uma menor.")};
    // "foto.final.PNG" gives "png". Without a dot the extension is empty and is refused below, and
    // so is "/a.b/foto", whose extension reads "b/foto".
    const qsizetype dot = filePath.lastIndexOf(u'.');
    const QString extension = dot < 0 ? QString() : EcmaText::toLowerCase(filePath.mid(dot + 1));
    QString type;
    if (extension == u"png")
        type = QStringLiteral("image/png");
    else if (extension == u"jpg" || extension == u"jpeg")
        type = QStringLiteral("image/jpeg");
    else if (extension == u"webp")
        type = QStringLiteral("image/webp");
    else if (extension == u"gif")
        type = QStringLiteral("image/gif");
    else
        return {std::nullopt, QStringLiteral("Formato não suportado. Use PNG, JPG, WEBP ou GIF.")};
    // The type comes from the extension alone; the bytes are not inspected. Base64 turns 3 bytes
    // into 4 characters, so the largest image accepted gives 5592408 characters after the prefix.
    return {QStringLiteral("data:") + type + QStringLiteral(";base64,") + QString::fromLatin1(bytes.toBase64()), std::nullopt};
}
