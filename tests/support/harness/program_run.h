#pragma once

#include "app/app_startup.h"
#include "core/providers/provider_container.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>

#include <functional>
#include <memory>

// One run of the program in this process: its window, QML engine, start-up and root view,
// gone (as at the end of the process) when the value goes.
struct ProgramRun {
    QQuickWindow window;
    QQmlEngine engine;
    std::unique_ptr<AppStartup> startup;
    std::unique_ptr<QQuickItem> root;
    std::unique_ptr<QSignalSpy> firstFrame;

    ~ProgramRun();

    ProviderContainer& container() { return startup->container(); }

    /// Starts the program; `prepare` sees the container before anything reads it.
    bool launch(const std::function<void(ProviderContainer&)>& prepare = {});

    /// The visible item with this object name under the window's content; null when absent.
    QQuickItem* find(const QString& objectName) const;
};
