/*
 * Decides whether a file can be handed out, from its size and, for a PDF, two short slices of its
 * content. avaliarArquivoNoDisco moves the work to a pool thread, avaliarArquivoNoDiscoAgora reads
 * the disk, and avaliarIntegridade applies the rules to what was read. The functions share no
 * mutable state.
 */
#include "data/media/integridade_arquivo.h"

#include "core/async/run_on_worker.h"

#include <QFile>
#include <QFileInfo>
#include <QThreadPool>

#include <QCoro/QCoroFuture>

#include <algorithm>

namespace {

constexpr qint64 kHeadBytes = 1024;
constexpr qint64 kTailBytes = 4096;

// Whether the pattern lies wholly within the first `limit` bytes (the whole buffer when
// the limit is absent or beyond it).
bool contem(const QByteArray& bytes, const QByteArray& pattern, std::optional<qint64> ate = std::nullopt)
{
    // A limit larger than the buffer falls back to the buffer's size: with a 300-byte head and a
    // limit of 1024, the 300 bytes are searched.
    const qint64 limit = ate && *ate <= bytes.size() ? *ate : bytes.size();
    return limit >= 0 && bytes.left(limit).contains(pattern);
}

} // namespace

QString bareName(ProblemaArquivo problema)
{
    switch (problema) {
    case ProblemaArquivo::vazio: return QStringLiteral("vazio");
    case ProblemaArquivo::tamanhoDivergente: return QStringLiteral("tamanhoDivergente");
    case ProblemaArquivo::semCabecalhoPdf: return QStringLiteral("semCabecalhoPdf");
    case ProblemaArquivo::pdfTruncado: return QStringLiteral("pdfTruncado");
    }
    // Reached only by a value outside the enumerators. Without a default case the compiler can
    // warn when a new enumerator is left unhandled.
    return QStringLiteral("vazio");
}

QString toString(ProblemaArquivo problema)
{
    return QStringLiteral("ProblemaArquivo.") + bareName(problema);
}

bool ehExtensaoPdf(const QString& extension)
{
    QString e = extension.trimmed().toLower();
    // Only one dot is dropped: " .PDF" is accepted, "..pdf" is not.
    if (e.startsWith(QLatin1Char('.')))
        e.remove(0, 1);
    return e == QLatin1String("pdf");
}

std::optional<ProblemaArquivo> avaliarIntegridade(bool isPdf, const QByteArray& tail, const QByteArray& head, qint64 size,
                                                  std::optional<qint64> expectedSize)
{
    if (size < 1)
        return ProblemaArquivo::vazio;
    if (expectedSize && *expectedSize > 0 && *expectedSize != size)
        return ProblemaArquivo::tamanhoDivergente;
    if (isPdf && !contem(head, QByteArrayLiteral("%PDF-"), kHeadBytes))
        return ProblemaArquivo::semCabecalhoPdf;
    if (isPdf && !contem(tail, QByteArrayLiteral("%%EOF")))
        return ProblemaArquivo::pdfTruncado;
    return std::nullopt;
}

std::optional<ProblemaArquivo> avaliarArquivoNoDiscoAgora(const QString& filePath, bool isPdf,
                                                          std::optional<qint64> expectedSize)
{
    const QFileInfo info(filePath);
    if (!info.isFile() || info.size() < 1)
        return ProblemaArquivo::vazio;
    const qint64 size = info.size();
    // The content of other files does not matter, so they are judged without being opened.
    if (!isPdf)
        return avaliarIntegridade(false, {}, {}, size, expectedSize);

    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly))
        return ProblemaArquivo::vazio;
    const qint64 headLength = std::min(size, kHeadBytes);
    const qint64 tailLength = std::min(size, kTailBytes);
    const QByteArray head = file.read(headLength);
    // The slices may overlap. For 5000 bytes the head is 0 to 1023 and the tail starts at 904
    // (5000 - 4096); for 600 bytes both cover the whole file. A short read, as when the file
    // shrank after its size was taken, counts as unreadable.
    if (head.size() != headLength || !file.seek(size - tailLength))
        return ProblemaArquivo::vazio;
    const QByteArray tail = file.read(tailLength);
    if (tail.size() != tailLength)
        return ProblemaArquivo::vazio;
    return avaliarIntegridade(true, tail, head, size, expectedSize);
}

QCoro::Task<std::optional<ProblemaArquivo>> avaliarArquivoNoDisco(QString filePath, bool isPdf,
                                                                 std::optional<qint64> expectedSize)
{
    const auto evaluate = [filePath, isPdf, expectedSize] { return avaliarArquivoNoDiscoAgora(filePath, isPdf, expectedSize); };
    QFuture<std::optional<ProblemaArquivo>> evaluated = runOnWorker(QThreadPool::globalInstance(), evaluate);
    co_return co_await evaluated;
}
