/*
 * Builds a form body in memory: addFile() stores each part as a finished header plus its bytes,
 * and body() joins the parts around the boundary. Adding a part can change the boundary, so take
 * contentType() and body() after the last addFile().
 */
#include "data/http/multipart_form.h"

#include <QRandomGenerator>

MultipartForm::MultipartForm()
{
    chooseBoundary();
}

void MultipartForm::chooseBoundary()
{
    QByteArray random(24, Qt::Uninitialized);
    for (char& c : random)
        c = char(QRandomGenerator::global()->bounded(256));
    // The 24 random bytes become 48 hex digits, so the boundary needs no quoting in the
    // Content-Type header.
    m_boundary = QByteArrayLiteral("kova-form-") + random.toHex();
}

QByteArray MultipartForm::quotedName(const QString& name)
{
    QByteArray out;
    // A raw quote would end the quoted name and a raw line break the header line: a"b becomes
    // a%22b. A percent sign passes unchanged.
    for (const char c : name.toUtf8()) {
        if (c == '"')
            out += "%22";
        else if (c == '\r')
            out += "%0D";
        else if (c == '\n')
            out += "%0A";
        else
            out += c;
    }
    return out;
}

void MultipartForm::addFile(const QString& field, const QString& fileName, const QByteArray& content,
                            const QByteArray& contentType)
{
    Part part;
    part.header = QByteArrayLiteral("Content-Disposition: form-data; name=\"") + quotedName(field)
                  + QByteArrayLiteral("\"; filename=\"") + quotedName(fileName) + QByteArrayLiteral("\"\r\nContent-Type: ")
                  + (contentType.isEmpty() ? QByteArrayLiteral("application/octet-stream") : contentType)
                  + QByteArrayLiteral("\r\n\r\n");
    part.content = content;
    m_parts.append(part);
    const auto clashes = [this] {
        for (const Part& p : m_parts)
            if (p.content.contains(m_boundary) || p.header.contains(m_boundary))
                return true;
        return false;
    };
    // Each new boundary is checked against all the parts again, since it could occur in one added
    // earlier.
    while (clashes())
        chooseBoundary();
}

QByteArray MultipartForm::contentType() const
{
    return QByteArrayLiteral("multipart/form-data; boundary=") + m_boundary;
}

QByteArray MultipartForm::body() const
{
    QByteArray out;
    for (const Part& part : m_parts) {
        out += "--" + m_boundary + "\r\n";
        out += part.header;
        out += part.content;
        out += "\r\n";
    }
    out += "--" + m_boundary + "--\r\n";
    return out;
}
