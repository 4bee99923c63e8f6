#pragma once

#include <QObject>
#include <QString>

#include <exception>

// The untyped half of AsyncValue: the state of a value that is being fetched (loading,
// data or error) and its change signal, for views and for code that waits on it.
class AsyncValueBase : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool loading READ isLoading NOTIFY changed)
    Q_PROPERTY(bool hasError READ hasError NOTIFY changed)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY changed)

public:
    enum class Status { Loading, Data, Error };

    Status status() const { return m_status; }
    bool isLoading() const { return m_status == Status::Loading; }
    bool hasValue() const { return m_status == Status::Data; }
    bool hasError() const { return m_status == Status::Error; }
    /// The user-facing text of the failure; empty unless hasError().
    const QString& errorMessage() const { return m_errorMessage; }
    /// What failed, for logs; may be empty.
    std::exception_ptr error() const { return m_error; }

signals:
    /// The status, value or error changed.
    void changed();

protected:
    explicit AsyncValueBase(QObject* parent = nullptr);
    void markData();
    void markError(QString message, std::exception_ptr error);

private:
    Status m_status = Status::Loading;
    QString m_errorMessage;
    std::exception_ptr m_error;
};
