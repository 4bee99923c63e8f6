#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// A "multipart/form-data" body built in memory: file parts, each with its form name and
// file name. The boundary is random and checked against the contents, so no part can end
// the body early.
//
//   MultipartForm form;
//   form.addFile("avatar", "eu.jpg", bytes);
//   co_await api.post("/api/profile.php", form.body(), form.contentType());
class MultipartForm {
public:
    MultipartForm();

    /// Adds a file part. Quotes and line breaks in the names are escaped, so a name never
    /// breaks the part's header. `contentType` empty: "application/octet-stream".
    void addFile(const QString& field, const QString& fileName, const QByteArray& content,
                 const QByteArray& contentType = {});

    /// "multipart/form-data; boundary=<boundary>"
    QByteArray contentType() const;
    QByteArray body() const;
    const QByteArray& boundary() const { return m_boundary; }

    /// A form name or file name as it stands inside the quotes of a part's header.
    static QByteArray quotedName(const QString& name);

private:
    struct Part {
        QByteArray header;
        QByteArray content;
    };
    void chooseBoundary();

    QByteArray m_boundary;
    QList<Part> m_parts;
};
