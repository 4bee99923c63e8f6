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

/// Where the program cannot install itself (this build's Linux systems): every launch
/// fails with a text that says so.
class UnavailableInstallerLauncher final : public InstallerLauncher {
public:
    static QString unavailableText();
    void launch(const QString& path, const QStringList& arguments) override;
};

/// Starts the installer directly (not through a shell).
class ProcessInstallerLauncher final : public InstallerLauncher {
public:
    void launch(const QString& path, const QStringList& arguments) override;
};
