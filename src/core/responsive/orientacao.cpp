/*
 * Completes without awaiting anything and never touches the view.
 */
#include "core/responsive/orientacao.h"

QCoro::Task<void> OrientacaoTela::travarSeCelular(QObject* view)
{
    Q_UNUSED(view);
    co_return;
}
