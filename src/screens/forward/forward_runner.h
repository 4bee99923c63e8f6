#pragma once

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class ProviderContainer;

/// Forwards chosen messages to the targets of the recipients sheet, one request at a time
/// in the order given, and reports the outcome once:
///
///   ForwardRunner { onFinished: (summary, openConversationId) => ... }
///   runner.run([101, 102], ["ana"], [5])
///
/// `finished` carries the summary the user reads and, when something was forwarded, the
/// conversation to open (0 for none): the first receiver's direct conversation, else the
/// first group. Nothing is reported once the runner is gone.
class ForwardRunner : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(bool running READ running NOTIFY runningChanged)

public:
    explicit ForwardRunner(QObject* parent = nullptr);
    ~ForwardRunner() override;

    /// Without QML (tests).
    void attach(ProviderContainer* container) { m_container = container; }

    bool running() const { return m_running; }
    /// Starts a forward; ids of 0 or below are skipped; nothing while one runs, without a
    /// message or without a target.
    Q_INVOKABLE bool run(const QVariantList& messageIds, const QStringList& receivers, const QVariantList& groupIds);

    void classBegin() override {}
    void componentComplete() override;

signals:
    void runningChanged();
    void finished(const QString& summary, qint64 openConversationId);

private:
    QPointer<ProviderContainer> m_container;
    bool m_running = false;
};
