#pragma once

#include "data/http/cancel_token.h"
#include "data/updater/update_download_state.h"

#include <QObject>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>

/// Keeps the application's one update download: at most one runs at a time, and only the
/// newest download may change the state. Every start, cancel and reset opens a new
/// generation; a progress report, result or failure of an older one is ignored, so a
/// cancelled download never ends in `erro` and a late report never moves the bar.
class UpdateDownloadController : public QObject {
    Q_OBJECT
public:
    /// Reports (received, total) bytes.
    using Progress = std::function<void(qint64 received, qint64 total)>;
    /// Downloads and checks the installer: answers its path or fails.
    using Operation = std::function<QCoro::Task<QString>(Progress progress, std::shared_ptr<CancelToken> cancel)>;

    using QObject::QObject;

    const UpdateDownloadState& state() const { return m_state; }

    /// Starts a download for `manifest` unless one is running.
    void start(Operation operation, UpdateManifest manifest, QString version);
    /// While downloading: gives the download up and returns to idle.
    void cancel();
    /// Returns to idle at once, whatever the state (after an error has been shown).
    void reset();

signals:
    void changed();

private:
    QCoro::Task<> run(Operation operation, quint64 generation, std::shared_ptr<CancelToken> token);
    void setState(UpdateDownloadState state);

    UpdateDownloadState m_state;
    quint64 m_generation = 0;
    std::shared_ptr<CancelToken> m_token;
};
