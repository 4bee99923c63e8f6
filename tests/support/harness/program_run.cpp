#include "support/harness/program_run.h"

#include "app/engine_modules_import_path.h"

#include <QCoreApplication>
#include <QDir>
#include <QQmlComponent>
#include <QTest>

namespace {

QQuickItem* findVisible(QQuickItem* item, const QString& name)
{
    if (!item || !item->isVisible())
        return nullptr;
    if (item->objectName() == name)
        return item;
    for (QQuickItem* child : item->childItems())
        if (QQuickItem* found = findVisible(child, name))
            return found;
    return nullptr;
}

} // namespace

ProgramRun::~ProgramRun()
{
    root.reset();
    startup.reset();
}

bool ProgramRun::launch(const std::function<void(ProviderContainer&)>& prepare)
{
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    const QString assets = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../data"));
    engine.addImportPath(engineModulesImportPath(assets));
    startup = std::make_unique<AppStartup>(&window, &engine, assets);
    if (prepare)
        prepare(startup->container());
    startup->attachToEngine();
    // As the host does: what needs no view starts before the root view is made.
    startup->prepare();

    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qt/qml/Kova/app/qml/Main.qml")));
    root.reset(qobject_cast<QQuickItem*>(component.create()));
    if (!root) {
        qWarning() << component.errorString();
        return false;
    }
    // As the host does: the root view fills the window's content, whatever size it takes.
    QQuickItem* content = window.contentItem();
    root->setParentItem(content);
    root->setSize(content->size());
    QObject::connect(content, &QQuickItem::widthChanged, root.get(), [this, content] { root->setWidth(content->width()); });
    QObject::connect(content, &QQuickItem::heightChanged, root.get(), [this, content] { root->setHeight(content->height()); });
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return false;
    firstFrame = std::make_unique<QSignalSpy>(startup.get(), &AppStartup::firstFrame);
    return startup->start(root.get());
}

QQuickItem* ProgramRun::find(const QString& objectName) const
{
    return findVisible(window.contentItem(), objectName);
}
