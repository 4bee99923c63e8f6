#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

/// Which files a picker offers.
enum class FileTypeFilter {
    any,
    images,
    videos,
};

/// A file the user chose.
struct PickedFile {
    QString path;
    /// The file's own name; empty when the picker gives none.
    QString name;
    /// Size in bytes; below 1 when the picker does not say.
    qint64 size = -1;

    friend bool operator==(const PickedFile&, const PickedFile&) = default;
};

/// The platform's "open file" dialog.
class FilePicker {
public:
    virtual ~FilePicker() = default;
    /// Lets the user choose files; an empty list when the dialog was cancelled or could not
    /// be shown.
    virtual QCoro::Task<QList<PickedFile>> pickFiles(FileTypeFilter filter, bool allowMultiple) = 0;
};
