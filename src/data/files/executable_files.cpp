#include "data/files/executable_files.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>

namespace {

const QSet<QString>& executableExtensions()
{
    static const QSet<QString> extensions{
        // Windows programs, scripts, installers, shortcuts and settings
        QStringLiteral("exe"), QStringLiteral("msi"), QStringLiteral("msp"), QStringLiteral("msix"),
        QStringLiteral("msixbundle"), QStringLiteral("appx"), QStringLiteral("appxbundle"), QStringLiteral("bat"),
        QStringLiteral("cmd"), QStringLiteral("com"), QStringLiteral("scr"), QStringLiteral("pif"),
        QStringLiteral("cpl"), QStringLiteral("ps1"), QStringLiteral("psm1"), QStringLiteral("psd1"),
        QStringLiteral("vb"), QStringLiteral("vbs"), QStringLiteral("vbe"), QStringLiteral("js"),
        QStringLiteral("jse"), QStringLiteral("wsf"), QStringLiteral("wsh"), QStringLiteral("ws"),
        QStringLiteral("hta"), QStringLiteral("lnk"), QStringLiteral("url"), QStringLiteral("reg"),
        QStringLiteral("inf"), QStringLiteral("scf"), QStringLiteral("gadget"), QStringLiteral("application"),
        QStringLiteral("appref-ms"), QStringLiteral("msc"), QStringLiteral("dll"), QStringLiteral("sys"),
        QStringLiteral("ocx"), QStringLiteral("chm"), QStringLiteral("xbap"), QStringLiteral("settingcontent-ms"),
        // Java
        QStringLiteral("jar"), QStringLiteral("jnlp"), QStringLiteral("class"),
        // Unix programs, scripts, launchers and packages
        QStringLiteral("sh"), QStringLiteral("bash"), QStringLiteral("zsh"), QStringLiteral("csh"),
        QStringLiteral("ksh"), QStringLiteral("fish"), QStringLiteral("run"), QStringLiteral("bin"),
        QStringLiteral("out"), QStringLiteral("elf"), QStringLiteral("so"), QStringLiteral("desktop"),
        QStringLiteral("appimage"), QStringLiteral("flatpakref"), QStringLiteral("snap"), QStringLiteral("deb"),
        QStringLiteral("rpm"), QStringLiteral("py"), QStringLiteral("pyw"), QStringLiteral("pl"),
        QStringLiteral("rb"), QStringLiteral("php"), QStringLiteral("lua"), QStringLiteral("tcl"),
        // macOS
        QStringLiteral("command"), QStringLiteral("app"), QStringLiteral("pkg"), QStringLiteral("mpkg"),
        QStringLiteral("dmg"), QStringLiteral("workflow"), QStringLiteral("scpt"), QStringLiteral("applescript"),
        QStringLiteral("terminal"),
    };
    return extensions;
}

} // namespace

bool ExecutableFiles::hasExecutableName(const QString& name)
{
    QString base = name.mid(qMax(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\'))) + 1);
    // Windows ignores trailing dots and blanks: "setup.exe. " runs as "setup.exe".
    while (!base.isEmpty() && (base.endsWith(QLatin1Char('.')) || base.back().isSpace()))
        base.chop(1);
    const qsizetype dot = base.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return false;
    return executableExtensions().contains(base.mid(dot + 1).trimmed().toLower());
}

bool ExecutableFiles::hasExecutableMime(const QString& mime)
{
    const QString m = mime.trimmed().toLower().section(QLatin1Char(';'), 0, 0).trimmed();
    if (m.isEmpty())
        return false;
    static const QSet<QString> programs{
        QStringLiteral("application/x-msdownload"), QStringLiteral("application/x-msdos-program"),
        QStringLiteral("application/x-ms-installer"), QStringLiteral("application/x-msi"),
        QStringLiteral("application/x-ms-shortcut"), QStringLiteral("application/x-dosexec"),
        QStringLiteral("application/vnd.microsoft.portable-executable"), QStringLiteral("application/x-executable"),
        QStringLiteral("application/x-sharedlib"), QStringLiteral("application/x-pie-executable"),
        QStringLiteral("application/x-elf"), QStringLiteral("application/x-mach-binary"),
        QStringLiteral("application/x-sh"), QStringLiteral("application/x-shellscript"),
        QStringLiteral("text/x-shellscript"), QStringLiteral("application/x-csh"), QStringLiteral("text/x-sh"),
        QStringLiteral("application/x-bat"), QStringLiteral("application/bat"), QStringLiteral("text/x-msdos-batch"),
        QStringLiteral("application/x-powershell"), QStringLiteral("text/vbscript"), QStringLiteral("text/javascript"),
        QStringLiteral("application/javascript"), QStringLiteral("application/x-javascript"),
        QStringLiteral("application/hta"), QStringLiteral("application/java-archive"),
        QStringLiteral("application/x-java-archive"), QStringLiteral("application/x-java-jnlp-file"),
        QStringLiteral("application/x-desktop"), QStringLiteral("application/x-appimage"),
        QStringLiteral("application/vnd.appimage"), QStringLiteral("application/vnd.debian.binary-package"),
        QStringLiteral("application/x-rpm"), QStringLiteral("application/x-python"), QStringLiteral("text/x-python"),
        QStringLiteral("application/x-perl"), QStringLiteral("text/x-perl"), QStringLiteral("application/x-ruby"),
        QStringLiteral("application/x-apple-diskimage"), QStringLiteral("application/x-newton-compatible-pkg"),
    };
    return programs.contains(m);
}

bool ExecutableFiles::startsLikeProgram(const QByteArray& head)
{
    if (head.startsWith("MZ") || head.startsWith("\x7f" "ELF") || head.startsWith("#!"))
        return true;
    static const QByteArray machO[] = {QByteArray::fromHex("feedface"), QByteArray::fromHex("feedfacf"),
                                       QByteArray::fromHex("cefaedfe"), QByteArray::fromHex("cffaedfe"),
                                       QByteArray::fromHex("cafebabe")};
    for (const QByteArray& magic : machO)
        if (head.startsWith(magic))
            return true;
    QByteArray text = head;
    if (text.startsWith("\xef\xbb\xbf"))
        text.remove(0, 3);
    return text.trimmed().startsWith("[Desktop Entry]");
}

bool ExecutableFiles::isExecutableFile(const QString& path)
{
    if (hasExecutableName(path))
        return true;
    const QFileInfo info(path);
    if (info.isExecutable())
        return true;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return true;
    return startsLikeProgram(file.read(64));
}
