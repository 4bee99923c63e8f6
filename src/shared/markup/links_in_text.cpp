#include "shared/markup/links_in_text.h"

#include "core/text/ecma_text.h"

// A hand-written matcher for the three address forms, tried in order at each position:
// "http://" or "https://" and address characters, "www." and address characters, an e-mail
// address. Each character is looked at a bounded number of times: address runs are consumed
// by the match, and the local part of an e-mail address is measured once per run.
namespace {

bool linkIsAddressChar(QChar c)
{
    const char16_t u = c.unicode();
    return !EcmaText::isWhiteSpace(u) && u != u'<' && u != u'>' && u != u'"' && u != u'\'';
}

bool linkIsAsciiLetter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z');
}

bool linkIsAsciiAlnum(QChar c)
{
    return linkIsAsciiLetter(c) || (c.unicode() >= u'0' && c.unicode() <= u'9');
}

bool linkIsLocalChar(QChar c)
{
    const char16_t u = c.unicode();
    return linkIsAsciiAlnum(c) || u == u'.' || u == u'_' || u == u'%' || u == u'+' || u == u'-';
}

bool linkIsDomainChar(QChar c)
{
    return linkIsAsciiAlnum(c) || c.unicode() == u'.' || c.unicode() == u'-';
}

bool linkIsClosingPunctuation(QChar c)
{
    switch (c.unicode()) {
    case u')': case u',': case u'.': case u';': case u'!': case u'?': case u':':
        return true;
    default:
        return false;
    }
}

// Whether `text` has `prefix` (lower-case ASCII) at `at`, ignoring ASCII case.
bool linkHasPrefixAt(QStringView text, qsizetype at, QLatin1StringView prefix)
{
    if (at + prefix.size() > text.size())
        return false;
    for (qsizetype i = 0; i < prefix.size(); ++i) {
        char16_t u = text[at + i].unicode();
        if (u >= u'A' && u <= u'Z')
            u = char16_t(u + (u'a' - u'A'));
        if (u != char16_t(prefix[i].unicode()))
            return false;
    }
    return true;
}

// The end of the address characters from `from`, or -1 when there is none.
qsizetype linkAddressRunEnd(QStringView text, qsizetype from)
{
    qsizetype end = from;
    while (end < text.size() && linkIsAddressChar(text[end]))
        ++end;
    return end > from ? end : -1;
}

// The end of the e-mail address whose local part ends at `at` (text[at] is "@"), or -1.
// The domain takes as much as it can: the last "." followed by two letters ends it, and
// the letters after that "." run as far as they go.
qsizetype linkEmailEnd(QStringView text, qsizetype at)
{
    const qsizetype domainStart = at + 1;
    qsizetype domainEnd = domainStart;
    while (domainEnd < text.size() && linkIsDomainChar(text[domainEnd]))
        ++domainEnd;
    for (qsizetype dot = domainEnd - 3; dot > domainStart; --dot) {
        if (text[dot] != QLatin1Char('.') || !linkIsAsciiLetter(text[dot + 1]) || !linkIsAsciiLetter(text[dot + 2]))
            continue;
        qsizetype end = dot + 3;
        while (end < text.size() && linkIsAsciiLetter(text[end]))
            ++end;
        return end;
    }
    return -1;
}

class LinkScanner {
public:
    explicit LinkScanner(QStringView text) : m_text(text) {}

    // The end of an address that starts at `at`, or -1.
    qsizetype matchAt(qsizetype at)
    {
        if (linkHasPrefixAt(m_text, at, QLatin1StringView("http"))) {
            qsizetype schemeEnd = at + 4;
            if (schemeEnd < m_text.size() && (m_text[schemeEnd] == QLatin1Char('s') || m_text[schemeEnd] == QLatin1Char('S')))
                ++schemeEnd;
            if (linkHasPrefixAt(m_text, schemeEnd, QLatin1StringView("://"))) {
                const qsizetype end = linkAddressRunEnd(m_text, schemeEnd + 3);
                if (end >= 0)
                    return end;
            }
        }
        if (linkHasPrefixAt(m_text, at, QLatin1StringView("www."))) {
            const qsizetype end = linkAddressRunEnd(m_text, at + 4);
            if (end >= 0)
                return end;
        }
        return emailAt(at);
    }

private:
    qsizetype emailAt(qsizetype at)
    {
        if (!linkIsLocalChar(m_text[at]))
            return -1;
        if (at < m_failedLocalRunEnd)
            return -1; // a later start in a local run that already failed fails the same way
        qsizetype localEnd = at;
        while (localEnd < m_text.size() && linkIsLocalChar(m_text[localEnd]))
            ++localEnd;
        const qsizetype end =
            localEnd < m_text.size() && m_text[localEnd] == QLatin1Char('@') ? linkEmailEnd(m_text, localEnd) : -1;
        if (end < 0)
            m_failedLocalRunEnd = localEnd;
        return end;
    }

    QStringView m_text;
    qsizetype m_failedLocalRunEnd = -1;
};

} // namespace

QString linkTarget(QStringView address)
{
    if (linkHasPrefixAt(address, 0, QLatin1StringView("http://")) ||
        linkHasPrefixAt(address, 0, QLatin1StringView("https://")))
        return address.toString();
    if (linkHasPrefixAt(address, 0, QLatin1StringView("www.")))
        return QStringLiteral("https://") + address.toString();
    return QStringLiteral("mailto:") + address.toString();
}

QList<TrechoDeTexto> dividirEmLinks(QStringView text)
{
    QList<TrechoDeTexto> pieces;
    LinkScanner scanner(text);
    qsizetype plainFrom = 0;
    qsizetype at = 0;
    while (at < text.size()) {
        const qsizetype end = scanner.matchAt(at);
        if (end < 0) {
            ++at;
            continue;
        }
        qsizetype linkEnd = end;
        while (linkEnd > at && linkIsClosingPunctuation(text[linkEnd - 1]))
            --linkEnd;
        if (linkEnd > at) {
            if (at > plainFrom)
                pieces.append({text.mid(plainFrom, at - plainFrom).toString(), std::nullopt});
            const QStringView link = text.mid(at, linkEnd - at);
            pieces.append({link.toString(), linkTarget(link)});
            if (end > linkEnd)
                pieces.append({text.mid(linkEnd, end - linkEnd).toString(), std::nullopt});
            plainFrom = end;
        }
        at = end;
    }
    if (plainFrom < text.size())
        pieces.append({text.mid(plainFrom).toString(), std::nullopt});
    return pieces;
}

QList<MarkupRun> withLinks(const QList<MarkupRun>& runs)
{
    QList<MarkupRun> out;
    out.reserve(runs.size());
    for (const MarkupRun& run : runs) {
        if (run.text.isEmpty()) {
            out.append(run);
            continue;
        }
        const QList<TrechoDeTexto> pieces = dividirEmLinks(run.text);
        if (pieces.size() == 1 && !pieces.front().destino) {
            out.append(run);
            continue;
        }
        for (const TrechoDeTexto& piece : pieces) {
            MarkupRun part = run;
            part.text = piece.texto;
            part.mention.reset();
            part.link = piece.destino;
            if (piece.destino)
                part.strike = false;
            out.append(part);
        }
    }
    return out;
}
