/*
 * Moves a value into its data or error state, replacing status, text and exception before
 * changed() is emitted, so directly connected slots see them consistent.
 */
#include "core/providers/async_value_base.h"

AsyncValueBase::AsyncValueBase(QObject* parent)
    : QObject(parent)
{
}

void AsyncValueBase::markData()
{
    m_status = Status::Data;
    m_errorMessage.clear();
    m_error = nullptr;
    emit changed();
}

void AsyncValueBase::markError(QString message, std::exception_ptr error)
{
    m_status = Status::Error;
    m_errorMessage = std::move(message);
    m_error = std::move(error);
    emit changed();
}
