/*
 * Gives each instance its own support, documents and temporary folders, so that tests do not see
 * one another's files.
 */
#pragma once

#include "platform/storage/known_folders.h"

#include <QDir>
#include <QTemporaryDir>

// Folders inside one temporary directory, removed with the fake.
class FakeKnownFolders final : public KnownFolders {
public:
    FakeKnownFolders()
    {
        // The folders are made up front, so code under test can open files in them straight away.
        QDir root(m_root.path());
        root.mkpath(QStringLiteral("support"));
        root.mkpath(QStringLiteral("documents"));
        root.mkpath(QStringLiteral("tmp"));
    }
    QString root() const { return m_root.path(); }
    QString applicationSupport() const override { return m_root.filePath(QStringLiteral("support")); }
    QString documents() const override { return m_root.filePath(QStringLiteral("documents")); }
    QString temporary() const override { return m_root.filePath(QStringLiteral("tmp")); }
    std::optional<QString> legacyDataFolder() const override { return m_legacy; }

    // Absent by default; a test sets it directly to pretend that an older data folder exists.
    std::optional<QString> m_legacy;

private:
    QTemporaryDir m_root;
};
