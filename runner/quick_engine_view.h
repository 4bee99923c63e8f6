#pragma once

#include "embedded_view_link.h"
#include "engine_project.h"
#include "module_loader.h"
#include "platform/engine_view.h"

#include <QString>

#include <memory>
#include <vector>

class QQuickWindow;
class QWindow;

namespace kova::host {

/// The engine's view in Qt terms: a QQuickWindow in which the application module builds
/// its root view. On Linux the window is the program's top-level window itself; where it is
/// embedded in the platform's top-level window, an EmbeddedViewLink ties the two together.
class QuickEngineView final : public EngineView {
public:
    explicit QuickEngineView(EngineProject project);
    ~QuickEngineView() override;

    bool create(int width, int height) override;
    bool registerService(std::string_view name) override;
    bool run() override;
    std::uintptr_t nativeWindow() override;
    void* toolkitWindow() override;
    void embedInto(std::uintptr_t parent, TopLevelWindow& topLevel) override;
    void setNextFrameCallback(std::function<void()> callback) override;
    void forceRedraw() override;
    void reloadSystemFonts() override;
    std::optional<std::intptr_t> handleTopLevelMessage(std::uintptr_t window, unsigned message, std::uintptr_t wparam,
                                                       std::intptr_t lparam) override;
    void destroy() override;

    QQuickWindow* window() const { return m_window.get(); }
    /// The services the module took, in the order they were offered.
    const std::vector<std::string>& registeredServices() const { return m_registered; }
    QString errorString() const { return m_loader.errorString(); }

private:
    EngineProject m_project;
    ModuleLoader m_loader;
    std::unique_ptr<QWindow> m_nativeParent;
    std::unique_ptr<QQuickWindow> m_window;
    std::unique_ptr<EmbeddedViewLink> m_embedding;
    std::vector<std::string> m_registered;
};

} // namespace kova::host
