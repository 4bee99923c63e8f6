#pragma once

#include <QByteArray>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

// Integrity rules of cached attachments: whether a file on disk can be handed out as the
// attachment it claims to be. Other files are judged by their length alone; PDFs must also
// have their header near the start and their end marker near the end.

/// What a check can find, in this order. No problem is the absence of a value.
enum class ProblemaArquivo {
    vazio,             // missing, empty or unreadable
    tamanhoDivergente, // the size differs from the expected size
    semCabecalhoPdf,   // a PDF without "%PDF-" in its first 1024 bytes
    pdfTruncado,       // a PDF without "%%EOF" in its last 4096 bytes
};

/// The bare name ("vazio"), as logs show it.
QString bareName(ProblemaArquivo problema);
/// "ProblemaArquivo." followed by the name.
QString toString(ProblemaArquivo problema);

/// True when the extension, trimmed, lower-cased and without one leading ".", is "pdf".
bool ehExtensaoPdf(const QString& extension);

/// The decision over bytes already read: the head (up to the first 1024 bytes) and the
/// tail (up to the last 4096 bytes) of a file of `size` bytes. The first rule that fails wins.
std::optional<ProblemaArquivo> avaliarIntegridade(bool isPdf, const QByteArray& tail, const QByteArray& head, qint64 size,
                                                  std::optional<qint64> expectedSize);

/// Reads what the decision needs from the file (on a worker thread; at most 1024 + 4096
/// bytes, and only of PDFs) and decides. A missing file, an empty one or a read error is
/// `vazio`. An expected size of 0 or less, or none, is not compared.
QCoro::Task<std::optional<ProblemaArquivo>> avaliarArquivoNoDisco(QString filePath, bool isPdf,
                                                                 std::optional<qint64> expectedSize);
/// The same, on the calling thread.
std::optional<ProblemaArquivo> avaliarArquivoNoDiscoAgora(const QString& filePath, bool isPdf,
                                                          std::optional<qint64> expectedSize);
