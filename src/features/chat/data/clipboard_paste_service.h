#pragma once

#include "core/time/clock.h"
#include "features/chat/data/pasted_media.h"
#include "platform/media/clipboard.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

// Turns a paste into a file ready to send: an image or a known kind of file from the
// clipboard, a file the clipboard refers to, or bytes a text field received. Every result
// is a fresh copy in the private temporary folder; every failure answers nothing.
class ClipboardPasteService : public QObject {
    Q_OBJECT
public:
    /// One clipboard format, by MIME type, with the extension its file gets.
    struct Format {
        QString mime;
        QString extension;
    };

    ClipboardPasteService(std::shared_ptr<Clipboard> clipboard, std::shared_ptr<Clock> clock,
                          std::function<QString()> tempDirLookup, QObject* parent = nullptr);

    /// Whether the clipboard holds something `readMedia` can paste: an image, a known kind
    /// of file, or a reference to a local file. False on any failure.
    bool hasMedia() const;
    /// Writes what the clipboard holds to a new file: images first, then known files, then
    /// a referenced local file.
    QCoro::Task<std::optional<PastedMedia>> readMedia();
    /// Writes bytes a text field received, with the MIME type it reported.
    QCoro::Task<std::optional<PastedMedia>> mediaFromBytes(QByteArray bytes, QString mime);

    /// The image formats, in the order they are tried.
    static const QList<Format>& imageFormats();
    /// The known file formats, in the order they are tried.
    static const QList<Format>& fileFormats();
    /// MIME type by the name's extension; "application/octet-stream" when unknown.
    static QString mimeForName(const QString& name);
    /// Extension for bytes of the given (trimmed, lower-case) MIME type; "png" when unknown.
    static QString extForMime(const QString& mime);
    /// The name a pasted file gets: the name the clipboard offers, made safe (see
    /// safeFileName), or else `baseName` + "_" + `nowMs` + "." + `extension`.
    static QString resolveName(const std::optional<QString>& clipboardName, const QString& baseName,
                               const QString& extension, qint64 nowMs);
    /// A name that stays inside the folder it is joined to: its last path element, without
    /// control characters, trimmed; empty when nothing usable is left ("", ".", "..").
    static QString safeFileName(const QString& name);
    /// The first local file the clipboard's "text/uri-list" names, if any.
    static std::optional<QUrl> fileReference(const QMimeData& data);
    /// The file's length, 0 when it cannot be read.
    static qint64 safeLength(const QString& path);

private:
    /// The clipboard's current data; nullptr when it is empty or cannot be read.
    const QMimeData* currentData() const;
    QCoro::Task<std::optional<PastedMedia>> readImage();
    QCoro::Task<std::optional<PastedMedia>> readKnownFile();
    QCoro::Task<std::optional<PastedMedia>> readFromFileUri();
    QCoro::Task<std::optional<PickedMedia>> materializeFile(QByteArray bytes, QString baseName, QString extension,
                                                            std::optional<QString> mime);
    QString tempPathFor(const QString& name) const;

    std::shared_ptr<Clipboard> m_clipboard;
    std::shared_ptr<Clock> m_clock;
    std::function<QString()> m_tempDirLookup;
};
