#pragma once

#include <QString>
#include <QStringList>

// Loads the application module (data/app.so beside the program) and starts it.
class ModuleLoader {
public:
    explicit ModuleLoader(QString modulePath);

    /// Loads the module and calls its entry point with the arguments.
    /// Returns false (with errorString() set) when the module or its entry point fails.
    bool start(const QStringList& arguments);

    QString errorString() const { return m_error; }

private:
    QString m_path;
    QString m_error;
};
