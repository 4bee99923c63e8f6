#include "app/module_entry.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QStringList>
#include <QUrl>

namespace {

QStringList argumentsFrom(const KovaModuleArgs* args)
{
    QStringList out;
    if (!args)
        return out;
    for (int i = 0; i < args->argc; ++i)
        out << QString::fromUtf8(args->argv[i] ? args->argv[i] : "");
    return out;
}

} // namespace

extern "C" __attribute__((visibility("default"))) int kova_module_start(const KovaModuleArgs* args)
{
    const QStringList arguments = argumentsFrom(args);
    Q_UNUSED(arguments); // the application does not use its arguments

    auto* engine = new QQmlApplicationEngine(qApp);
    engine->load(QUrl(QStringLiteral("qrc:/qt/qml/Kova/app/qml/Main.qml")));
    if (engine->rootObjects().isEmpty()) {
        delete engine;
        return 1;
    }
    return 0;
}
