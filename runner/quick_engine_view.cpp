#include "quick_engine_view.h"

#include <QQuickWindow>

#include <cstdio>

namespace kova::host {

QuickEngineView::QuickEngineView(EngineProject project)
    : m_project(std::move(project))
    , m_loader(QString::fromStdString(m_project.modulePath))
{
}

QuickEngineView::~QuickEngineView()
{
    destroy();
}

bool QuickEngineView::create(int width, int height)
{
    if (m_window)
        return false;
    if (!m_loader.load()) {
        std::fprintf(stderr, "Cannot load the application module: %s\n", qPrintable(m_loader.errorString()));
        return false;
    }
    m_window = std::make_unique<QQuickWindow>();
    m_window->resize(width, height);
    const std::string* icu = m_project.icuDataFile ? &*m_project.icuDataFile : nullptr;
    if (!m_loader.create(m_project.arguments, m_project.assetsDir, icu, m_window.get())) {
        std::fprintf(stderr, "Cannot start the application module: %s\n", qPrintable(m_loader.errorString()));
        m_window.reset();
        return false;
    }
    return true;
}

bool QuickEngineView::registerService(std::string_view name)
{
    const std::string service(name);
    if (!m_loader.registerService(service))
        return false;
    m_registered.push_back(service);
    return true;
}

bool QuickEngineView::run()
{
    if (!m_loader.run()) {
        std::fprintf(stderr, "Cannot start the application: %s\n", qPrintable(m_loader.errorString()));
        return false;
    }
    return true;
}

std::uintptr_t QuickEngineView::nativeWindow()
{
    return m_window ? static_cast<std::uintptr_t>(m_window->winId()) : 0;
}

void* QuickEngineView::toolkitWindow()
{
    return m_window.get();
}

void QuickEngineView::embedInto(std::uintptr_t parent, TopLevelWindow& topLevel)
{
    if (!m_window || !parent)
        return;
    m_nativeParent.reset(QWindow::fromWinId(static_cast<WId>(parent)));
    m_window->setFlags(Qt::FramelessWindowHint);
    m_window->setParent(m_nativeParent.get());
    m_window->show();
    m_embedding = std::make_unique<EmbeddedViewLink>(*m_window, topLevel);
}

void QuickEngineView::setNextFrameCallback(std::function<void()> callback)
{
    if (!m_window)
        return;
    // frameSwapped comes from the render thread; the callback runs on the window's thread.
    QObject::connect(
        m_window.get(), &QQuickWindow::frameSwapped, m_window.get(), [callback = std::move(callback)] { callback(); },
        static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::SingleShotConnection));
}

void QuickEngineView::forceRedraw()
{
    if (m_window)
        m_window->update();
}

void QuickEngineView::reloadSystemFonts()
{
    // Qt offers no public call to re-read the system's fonts; drawing a fresh frame is what
    // can be done from here.
    forceRedraw();
}

std::optional<std::intptr_t> QuickEngineView::handleTopLevelMessage(std::uintptr_t, unsigned message,
                                                                    std::uintptr_t wparam, std::intptr_t)
{
    // A view that is its own top-level window (Linux) gets its window's events from Qt.
    if (!m_embedding)
        return std::nullopt;
    return m_embedding->handleTopLevelMessage(message, wparam);
}

void QuickEngineView::destroy()
{
    m_embedding.reset();
    // The module's root view lives in the window: release it before the window goes.
    m_loader.destroy();
    m_window.reset();
    m_nativeParent.reset();
}

} // namespace kova::host
