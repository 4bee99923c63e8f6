#pragma once

#include <QByteArray>
#include <QString>

/// Files the client never launches: programs, scripts, installers and shortcuts. A file
/// received in a chat that is one of these is only saved; the user is told where.
class ExecutableFiles {
public:
    /// By name: the text after the last "." (trailing dots and blanks ignored, any case) is
    /// one of the executable, script, installer or shortcut extensions (exe, msi, bat, cmd,
    /// com, scr, ps1, vbs, js, jse, wsf, hta, lnk, reg, jar, sh, desktop, appimage, run...).
    static bool hasExecutableName(const QString& name);
    /// By MIME type: programs, scripts, installers and shortcuts.
    static bool hasExecutableMime(const QString& mime);
    /// By the first bytes of a file: a Windows or ELF program, a Mach-O binary, a script
    /// with "#!", a desktop entry.
    static bool startsLikeProgram(const QByteArray& head);
    /// A file on disk that is executable by name, by its permission bits or by its first
    /// bytes. Reads at most a few bytes; a file that cannot be read counts as executable.
    static bool isExecutableFile(const QString& path);
};
