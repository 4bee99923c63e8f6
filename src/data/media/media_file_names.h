#pragma once

#include <QString>

// Names of the files of the offline media folder. Every name made here is one plain path
// component: it cannot leave the folder it is joined to.
namespace MediaFileNames {

/// The longest local name, in bytes of UTF-8: under the 255 of common file systems and the
/// 143 of encrypted home folders, so that a name the server chose can always be created.
inline constexpr qsizetype kMaxLocalNameBytes = 128;

/// One leading "." dropped, lower-cased, every character other than a-z and 0-9 removed:
/// ".PDF" gives "pdf", "tar.gz" gives "targz".
QString cleanExtension(const QString& extension);

/// "file_<id>.<ext>", or "file_<id>" when the cleaned extension is empty or longer than 15
/// characters (no file type; the name would pass kMaxLocalNameBytes).
QString attachmentFileName(qint64 id, const QString& extension);
/// "aud_<id>.<ext>", with "webm" when the cleaned extension is empty or longer than 15.
QString audioFileName(qint64 id, const QString& extension);

/// True for a name that is one path component as it is: not empty, not "." or "..", no
/// "/" or "\", no drive prefix, no leading ":" (a path in Qt's resources), no control
/// characters, at most kMaxLocalNameBytes long.
bool isPlainFileName(const QString& name);

/// The local name of a file named by the server. A plain name is kept. Any other is made
/// safe: its base name (after the last separator), without a drive prefix or control
/// characters, prefixed with "media_" and a digest of the whole name so that it never
/// meets the plain name of another file, and cut to kMaxLocalNameBytes (keeping a short
/// extension); "media_" and the digest alone when nothing usable is left.
QString safeLocalName(const QString& name);

} // namespace MediaFileNames
