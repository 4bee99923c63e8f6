#include "module_loader.h"

#include <QDir>
#include <QGuiApplication>
#include <cstdio>

int main(int argc, char* argv[])
{
    QGuiApplication app(argc, argv);

    QStringList arguments = QCoreApplication::arguments();
    arguments.removeFirst(); // the module receives the arguments after the program name

    const QString modulePath = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("data/app.so"));
    ModuleLoader loader(modulePath);
    if (!loader.start(arguments)) {
        std::fprintf(stderr, "Failed to start the application module: %s\n", qPrintable(loader.errorString()));
        return 1;
    }
    return app.exec();
}
