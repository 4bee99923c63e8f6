#pragma once

#include <QObject>

#include <memory>

// Lets the owner of a request give it up. Cancelling is final; a request started with a
// token that is already cancelled fails at once without being sent.
class CancelToken : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    bool isCancelled() const { return m_cancelled; }

    /// A token cancelled as soon as either of the two is (none when both are none).
    static std::shared_ptr<CancelToken> either(const std::shared_ptr<CancelToken>& first,
                                               const std::shared_ptr<CancelToken>& second)
    {
        if (!first || first == second)
            return second;
        if (!second)
            return first;
        auto both = std::make_shared<CancelToken>();
        for (const std::shared_ptr<CancelToken>& parent : {first, second}) {
            if (parent->isCancelled())
                both->cancel();
            else
                QObject::connect(parent.get(), &CancelToken::cancelled, both.get(), &CancelToken::cancel);
        }
        return both;
    }

    void cancel()
    {
        if (m_cancelled)
            return;
        m_cancelled = true;
        emit cancelled();
    }

signals:
    void cancelled();

private:
    bool m_cancelled = false;
};
