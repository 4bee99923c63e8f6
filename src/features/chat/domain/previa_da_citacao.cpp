#include "features/chat/domain/previa_da_citacao.h"

#include "core/text/ecma_text.h"

QString previaDaCitacao(const Message& message)
{
    const QString caption = EcmaText::trim(message.caption.value_or(QString()));
    switch (message.type) {
    case MessageType::text: {
        const QString body = EcmaText::trim(message.body);
        return body.isEmpty() ? QStringLiteral("[anexo]") : body;
    }
    case MessageType::audio:
        return QStringLiteral("\U0001F3A4 Áudio");
    case MessageType::image:
        return caption.isEmpty() ? QStringLiteral("\U0001F4F7 Foto") : caption;
    case MessageType::file: {
        if (!caption.isEmpty())
            return caption;
        const QString name = EcmaText::trim(message.fileName.value_or(QString()));
        return name.isEmpty() ? QStringLiteral("\U0001F4CE Arquivo") : QStringLiteral("\U0001F4CE ") + name;
    }
    case MessageType::html:
        return caption.isEmpty() ? QStringLiteral("\U0001F4C4 Relatório") : caption;
    }
    return QString();
}
