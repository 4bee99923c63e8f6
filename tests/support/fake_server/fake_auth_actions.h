#pragma once

#include "features/auth/domain/auth_actions.h"

#include <QCoro/QCoroSignal>
#include <QList>
#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

// Opens once; a held call waits for it.
class FakeAuthGate : public QObject {
    Q_OBJECT
public:
    void open() { emit opened(); }
signals:
    void opened();
};

// The session's sign-in operations, recorded. Each answer comes from the function set for
// its kind; with `hold` set, each call waits until the test releases it (in any order).
class FakeAuthActions final : public AuthActions {
public:
    struct Call {
        QString kind;
        QStringList arguments;
    };

    QList<Call> calls;
    bool hold = false;
    /// Calls that have answered (a held one once released and resumed); the caller goes on
    /// with the answer in the same turn.
    int answered = 0;

    std::function<Result<void>(QString, QString)> loginAnswer = [](QString, QString) { return Result<void>(Ok()); };
    std::function<Result<QString>(QStringList)> registerAnswer = [](QStringList args) {
        return Result<QString>(Ok(args.value(2)));
    };
    std::function<Result<bool>(QString)> checkAnswer = [](QString) { return Result<bool>(Ok(true)); };
    std::function<Result<void>(QString)> forgotCheckAnswer = [](QString) { return Result<void>(Ok()); };
    std::function<Result<void>(QString, QString)> forgotResetAnswer = [](QString, QString) {
        return Result<void>(Ok());
    };
    std::optional<QString> storedUsername;
    bool lastUsernameFails = false;

    /// Lets the held call `index` (in the order of `calls`) answer.
    void release(int index)
    {
        if (index >= 0 && index < int(m_gates.size()) && m_gates[index])
            m_gates[index]->open();
    }
    int count(const QString& kind) const
    {
        int n = 0;
        for (const Call& call : calls)
            n += call.kind == kind ? 1 : 0;
        return n;
    }

    QCoro::Task<Result<void>> login(QString username, QString password) override
    {
        QStringList args{username, password};
        co_await record("login", args);
        Result<void> answer = loginAnswer(username, password);
        co_return answer;
    }
    QCoro::Task<Result<QString>> registerAccount(QString firstName, QString lastName, QString username,
                                                 QString password, QString confirmation) override
    {
        const QStringList args{firstName, lastName, username, password, confirmation};
        co_await record("register", args);
        co_return registerAnswer(args);
    }
    QCoro::Task<Result<bool>> checkUsername(QString username) override
    {
        QStringList args{username};
        co_await record("checkUsername", args);
        co_return checkAnswer(username);
    }
    QCoro::Task<Result<void>> forgotCheck(QString username) override
    {
        QStringList args{username};
        co_await record("forgotCheck", args);
        co_return forgotCheckAnswer(username);
    }
    QCoro::Task<Result<void>> forgotReset(QString username, QString newPassword) override
    {
        QStringList args{username, newPassword};
        co_await record("forgotReset", args);
        co_return forgotResetAnswer(username, newPassword);
    }
    QCoro::Task<std::optional<QString>> lastUsername() override
    {
        QStringList args;
        co_await record("lastUsername", args);
        if (lastUsernameFails)
            throw std::runtime_error("store unreadable");
        co_return storedUsername;
    }

private:
    QCoro::Task<> record(const char* kind, QStringList arguments)
    {
        calls.append({QString::fromLatin1(kind), arguments});
        auto gate = std::make_shared<FakeAuthGate>();
        m_gates.push_back(gate);
        if (hold)
            co_await qCoro(gate.get(), &FakeAuthGate::opened);
        ++answered;
    }

    std::vector<std::shared_ptr<FakeAuthGate>> m_gates;
};
