#include "features/link_preview/domain/extrair_url_do_texto.h"

#include "core/text/ecma_text.h"

namespace {

bool endsLinkAddress(QChar c)
{
    switch (c.unicode()) {
    case u'<':
    case u'>':
    case u'[':
    case u']':
    case u'(':
    case u')':
    case u'"':
    case u'\'':
        return true;
    default:
        return EcmaText::isWhiteSpace(c.unicode());
    }
}

bool matchesAt(QStringView text, qsizetype at, QLatin1StringView word)
{
    return text.size() - at >= word.size() && text.mid(at, word.size()).compare(word, Qt::CaseInsensitive) == 0;
}

} // namespace

std::optional<QString> extrairUrlDoTexto(QStringView text)
{
    for (qsizetype i = 0; i + 4 < text.size(); ++i) {
        if (!matchesAt(text, i, QLatin1StringView("http")))
            continue;
        qsizetype at = i + 4;
        if (matchesAt(text, at, QLatin1StringView("s://")))
            at += 4;
        else if (matchesAt(text, at, QLatin1StringView("://")))
            at += 3;
        else
            continue;
        qsizetype end = at;
        while (end < text.size() && !endsLinkAddress(text.at(end)))
            ++end;
        // A bare scheme does not end the search: a later address can still be found.
        if (end > at)
            return text.mid(i, end - i).toString();
    }
    return std::nullopt;
}
