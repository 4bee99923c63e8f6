#pragma once

#include "data/local/app_database.h"
#include "data/local/app_database_provider.h"
#include "support/platform/fake_clock.h"
#include "support/platform/fake_known_folders.h"

#include "support/harness/await_task.h"

#include <QCoro/QCoroTask>
#include <QDir>

#include <memory>

// A cache database in a temporary support folder, with a hand-driven clock.
struct TestCache {
    std::shared_ptr<FakeKnownFolders> folders = std::make_shared<FakeKnownFolders>();
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    std::unique_ptr<AppDatabase> db = open();

    /// Another instance over the same file.
    std::unique_ptr<AppDatabase> open() const { return abrirBancoDoApp(folders, clock); }
    QString path() const { return QDir(folders->applicationSupport()).filePath(QStringLiteral("tembrix_chat.db")); }
    qint64 nowMs() const { return clock->nowMs(); }

    /// Waits for every earlier operation (and the watch results they caused) to arrive.
    void sync() { awaitTask(db->messageById(0)); }
};
