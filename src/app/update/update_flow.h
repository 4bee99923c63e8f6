#pragma once

#include "data/updater/update_download_controller.h"
#include "data/updater/update_manifest.h"

#include <QObject>

#include <QCoro/QCoroTask>

#include <exception>
#include <memory>
#include <optional>

class UpdateAvailableState;
class WindowsUpdater;

/// The update dialogs' state, shared by the automatic check and the rail's button: which
/// dialog is open (the update dialog for one manifest, the error dialog of a failed check,
/// the up-to-date dialog), whether an installation is starting and its own error. The
/// download itself is the controller's; closing a dialog never changes it.
class UpdateFlow : public QObject {
    Q_OBJECT
public:
    enum class Notice { None, CheckFailed, UpToDate };

    UpdateFlow(std::shared_ptr<WindowsUpdater> updater, std::shared_ptr<UpdateAvailableState> available,
               std::shared_ptr<UpdateDownloadController> downloads, QObject* parent = nullptr);
    ~UpdateFlow() override;

    /// The manual check: shows a running or finished download again without a request;
    /// otherwise checks, then offers the update or says the program is up to date (or why
    /// the check failed). Finishes once the answer is shown.
    QCoro::Task<> runManualCheck();
    /// Opens the update dialog for a manifest (replacing one that is open); finishes once
    /// it is shown.
    QCoro::Task<> showAvailable(UpdateManifest manifest);

    /// Whether a view shows the dialogs; the automatic check offers nothing without one.
    bool hasHost() const { return m_hosts > 0; }
    void attachHost();
    void detachHost();

    const std::optional<UpdateManifest>& dialogManifest() const { return m_dialog; }
    bool installing() const { return m_installing; }
    const std::optional<QString>& ownError() const { return m_ownError; }
    Notice notice() const { return m_notice; }
    const QString& noticeText() const { return m_noticeText; }
    std::shared_ptr<UpdateDownloadController> downloads() const { return m_downloads; }

    /// The download state as the open dialog sees it: the controller's when it belongs to
    /// the dialog's version, else idle.
    UpdateDownloadState dialogState() const;
    /// "error", "installing", "downloading", "ready", "offer", or "unavailable" (the offer
    /// where this system cannot install); empty without a dialog.
    QString dialogView() const;
    /// Whether this system can start a downloaded installer.
    bool canInstall() const;
    /// The error the dialog shows: its own, else the download's.
    QString dialogError() const;

    /// Starts the dialog's download; nothing where this system cannot install.
    void startDownload();
    void cancelDownload();
    /// "OK" of the error view: back to idle, dialog closed.
    void acknowledgeError();
    /// Closes the update dialog (never while installing).
    void closeDialog();
    void closeNotice();
    QCoro::Task<> install();

    /// The error dialog's text for a failed check.
    static QString checkFailureText(const std::exception_ptr& error);
    /// The progress line of the downloading view.
    static QString progressLine(const UpdateDownloadState& state);

signals:
    void changed();
    void dialogClosed();
    void hostChanged();

private:
    void openDialog(UpdateManifest manifest);

    std::shared_ptr<WindowsUpdater> m_updater;
    std::shared_ptr<UpdateAvailableState> m_available;
    std::shared_ptr<UpdateDownloadController> m_downloads;
    std::optional<UpdateManifest> m_dialog;
    bool m_installing = false;
    std::optional<QString> m_ownError;
    Notice m_notice = Notice::None;
    QString m_noticeText;
    int m_hosts = 0;
};
