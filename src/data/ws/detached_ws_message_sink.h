#pragma once

#include "data/ws/ws_message_sink.h"

/// The sink while no messages engine is installed: every operation does nothing.
class DetachedWsMessageSink final : public WsMessageSink {
public:
    QCoro::Task<> persistirEventoWs(QJsonObject) override { co_return; }
    QCoro::Task<> applyReceiptStatus(qint64, QString, bool) override { co_return; }
    QCoro::Task<> refresh(qint64) override { co_return; }
    QCoro::Task<> refreshByPeer(QString) override { co_return; }
    QCoro::Task<> refreshActive(qint64) override { co_return; }
    QCoro::Task<> flushOutbox() override { co_return; }
    QCoro::Task<> runFullSync() override { co_return; }
};
