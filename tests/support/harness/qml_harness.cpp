#include "qml_harness.h"

#include "app/engine_modules_import_path.h"
#include "app/load_app_fonts.h"
#include "app/prefer_qml_interpreter.h"
#include "core/providers/qml_services.h"
#include "data/media/avatar_pictures.h"
#include "features/auth/data/auth_image_loader_provider.h"
#include "l10n/app_localizations_delegate.h"
#include "shared/images/asset_image_provider.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QLocale>
#include <QQmlEngine>
#include <QQuickStyle>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

#include <optional>

namespace {

void collect(QQuickItem* item, const QString& text, int& count)
{
    if (!item || !item->isVisible())
        return;
    if (item->property("text").toString() == text && item->metaObject()->indexOfProperty("text") >= 0)
        ++count;
    for (QQuickItem* child : item->childItems())
        collect(child, text, count);
}

} // namespace

QmlHarness::QmlHarness()
    : catalogue(AppLocalizationsDelegate::load(QLocale(QStringLiteral("pt_BR"))))
{
    static const bool styled = [] {
        QQuickStyle::setStyle(QStringLiteral("Material"));
        preferQmlInterpreter(); // as the app does
        loadAppFonts();
        return true;
    }();
    Q_UNUSED(styled);
}

QmlHarness::~QmlHarness()
{
    m_view.reset();
}

QQuickItem* QmlHarness::load(const QString& moduleFile, const QVariantMap& initialProperties, QSize size)
{
    m_view = std::make_unique<QQuickView>();
    QQmlEngine* engine = m_view->engine();
    engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
    // the engine modules, as the program finds them beside its module (tests run from tests/)
    engine->addImportPath(engineModulesImportPath(
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../data"))));
    QmlServices::attach(engine, &container);
    AppTheme::attachTo(engine, &theme);
    AppLocalizations::attachTo(engine, catalogue.get());
    installAuthImageProvider(engine, &container);
    installAvatarPictureProvider(engine, &container);
    AssetImages::install(engine);
    m_view->setResizeMode(QQuickView::SizeRootObjectToView);
    m_view->resize(size);
    m_view->setInitialProperties(initialProperties);
    const QUrl url = moduleFile.contains(QLatin1Char(':')) ? QUrl(moduleFile)
                                                          : QUrl(QStringLiteral("qrc:/qt/qml/Kova/") + moduleFile);
    m_view->setSource(url);
    if (m_view->status() != QQuickView::Ready) {
        for (const QQmlError& error : m_view->errors())
            qWarning().noquote() << error.toString();
        return nullptr;
    }
    m_view->show();
    if (!QTest::qWaitForWindowExposed(m_view.get()))
        return nullptr;
    return m_view->rootObject();
}

QQuickItem* QmlHarness::findUnder(QQuickItem* item, const QString& objectName)
{
    if (!item)
        return nullptr;
    if (item->objectName() == objectName)
        return item;
    for (QQuickItem* child : item->childItems())
        if (QQuickItem* found = findUnder(child, objectName))
            return found;
    return nullptr;
}

QQuickItem* QmlHarness::find(const QString& objectName) const
{
    QQuickItem* item = findUnder(root(), objectName);
    if (!item && m_view)
        item = findUnder(m_view->contentItem(), objectName); // popups live beside the root
    return item;
}

bool QmlHarness::shows(const QString& objectName) const
{
    QQuickItem* item = find(objectName);
    return item && item->isVisible();
}

bool QmlHarness::waitUntilShown(const QString& objectName, int timeoutMs) const
{
    return QTest::qWaitFor([&] { return shows(objectName); }, timeoutMs);
}

void QmlHarness::waitUntilStill(int timeoutMs) const
{
    if (!m_view)
        return;
    // Still = the picture has not changed for 120 ms; polled as a condition, so a window
    // that settles early ends the wait early.
    QImage previous = m_view->grabWindow();
    QElapsedTimer sameSince;
    sameSince.start();
    static_cast<void>(QTest::qWaitFor(
        [&] {
            QImage next = m_view->grabWindow();
            if (next != previous) {
                previous = std::move(next);
                sameSince.restart();
                return false;
            }
            return sameSince.elapsed() >= 120;
        },
        timeoutMs));
}

void QmlHarness::waitForSteadyCount(const QString& objectName, int pauseMs) const
{
    const auto count = [&] {
        QQuickItem* list = find(objectName);
        return list ? list->property("count").toInt() : 0;
    };
    static_cast<void>(QTest::qWaitFor([&] { return count() > 0; }, 5000)); // an empty list settles at once
    for (int previous = -1, rounds = 0; previous != count() && rounds < 20; ++rounds) {
        previous = count();
        QTest::qWait(pauseMs);
    }
}

QObject* QmlHarness::findObject(const QString& objectName) const
{
    return root() ? root()->findChild<QObject*>(objectName) : nullptr;
}

int QmlHarness::countVisibleTexts(const QString& text) const
{
    int count = 0;
    collect(m_view ? m_view->contentItem() : nullptr, text, count);
    return count;
}

bool QmlHarness::clickWhenInside(const QString& objectName, int timeoutMs) const
{
    return clickWhenInside(m_view.get(), [&] { return find(objectName); }, timeoutMs);
}

bool QmlHarness::clickWhenInside(QQuickWindow* window, const std::function<QQuickItem*()>& find, int timeoutMs)
{
    const auto middle = [&]() -> std::optional<QPoint> {
        QQuickItem* item = find();
        if (!window || !item || !item->isVisible())
            return std::nullopt;
        const QPointF point = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        if (!QRectF(0, 0, window->width(), window->height()).contains(point))
            return std::nullopt;
        return point.toPoint();
    };
    if (!QTest::qWaitFor([&] { return middle().has_value(); }, timeoutMs))
        return false;
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, *middle());
    return true;
}

void QmlHarness::click(QQuickItem* item) const
{
    if (!item || !m_view)
        return;
    settle();
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(m_view.get(), Qt::LeftButton, Qt::NoModifier, centre.toPoint());
}

void QmlHarness::wheel(QQuickItem* item, QPoint angleDelta) const
{
    if (!item || !m_view)
        return;
    settle();
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QWheelEvent event(centre, m_view->mapToGlobal(centre), QPoint(), angleDelta, Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(m_view.get(), &event);
}

void QmlHarness::type(QQuickItem* item, const QString& text) const
{
    if (!item || !m_view)
        return;
    item->forceActiveFocus();
    typeText(m_view.get(), text);
}

void QmlHarness::settle() const
{
    // Layouts are laid out when the window draws its next frame.
    QSignalSpy frame(m_view.get(), &QQuickWindow::frameSwapped);
    m_view->update();
    frame.wait(1000);
}

void QmlHarness::typeText(QWindow* window, const QString& text)
{
    for (const QChar c : text) {
        if (c.unicode() < 0x80)
            QTest::keyClick(window, char(c.unicode()));
        else
            QTest::sendKeyEvent(QTest::Click, window, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}
