#pragma once

#include <QString>
#include <QStringList>

/// Starts a downloaded installer as a process of its own, without waiting for it. Fails
/// (throws UpdatePlainError) when the installer cannot be started.
class InstallerLauncher {
public:
    virtual ~InstallerLauncher() = default;
    virtual void launch(const QString& path, const QStringList& arguments) = 0;
};

/// Starts the installer directly (not through a shell).
class ProcessInstallerLauncher final : public InstallerLauncher {
public:
    void launch(const QString& path, const QStringList& arguments) override;
};
