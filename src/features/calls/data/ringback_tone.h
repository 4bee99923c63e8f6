#pragma once

#include <QCoro/QCoroTask>

/// A player of the ringback tone.
class RingbackTone {
public:
    virtual ~RingbackTone() = default;
    /// Prepares the tone; only the first successful call does work.
    virtual QCoro::Task<> carregar() = 0;
    /// Plays from the beginning, looped.
    virtual QCoro::Task<> tocar() = 0;
    virtual QCoro::Task<> parar() = 0;
    /// Releases everything; a later carregar prepares again.
    virtual QCoro::Task<> descartar() = 0;
};
