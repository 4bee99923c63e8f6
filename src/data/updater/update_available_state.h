#pragma once

#include <QObject>

/// Whether the last successful update check found a newer version; false at start.
/// Only a successful check writes it, so a failed check leaves it as it was.
class UpdateAvailableState : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool available READ available NOTIFY availableChanged)
public:
    using QObject::QObject;

    bool available() const { return m_available; }
    void setAvailable(bool available)
    {
        if (available == m_available)
            return;
        m_available = available;
        emit availableChanged(m_available);
    }

signals:
    void availableChanged(bool available);

private:
    bool m_available = false;
};
