#pragma once

#include <QCoro/QCoroTask>

class QObject;

// Screen orientation. A phone locks the screen upright at start-up and after leaving a
// full-screen viewer or a call; a desktop window has no orientation, so this completes
// at once without changing anything. Callers stay the same on every platform.
class OrientacaoTela {
public:
    static QCoro::Task<void> travarSeCelular(QObject* view);
};
