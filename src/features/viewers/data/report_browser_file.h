#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

/// Writes a report to a file for the system browser ("Abrir no navegador").
///
/// Each report goes to a new file, "kova_relatorio_<milliseconds>.html", created
/// exclusively and readable by the owner only, in a folder of the user's own (owner-only,
/// not a link) under the temporary folder, with a Content-Security-Policy that lets the
/// browser load nothing and run nothing inserted before the document. The files this
/// object wrote are removed when it goes; files left by an earlier run are removed once
/// they are a day old.
class ReportBrowserFile {
public:
    /// `folder`: where the files go; empty for the default private folder.
    explicit ReportBrowserFile(QString folder = {});
    ~ReportBrowserFile();

    ReportBrowserFile(const ReportBrowserFile&) = delete;
    ReportBrowserFile& operator=(const ReportBrowserFile&) = delete;

    /// The path of the new file, or nothing when it could not be written (logged).
    std::optional<QString> write(const QString& html, qint64 nowMs);
    /// Removes the report files older than a day from the folder.
    void removeStale(const QDateTime& now) const;

    QString folder() const { return m_folder; }
    /// The policy put first in every written file.
    static QString securityPolicy();
    /// The document as written: the policy and the charset first, then the report.
    static QByteArray documentBytes(const QString& html);

private:
    bool ensureFolder() const;

    QString m_folder;
    QStringList m_written;
};
