#pragma once

#include <QObject>

#include <optional>

/// The company that the integration screens work on: none at first. Each screen reads it
/// when it is opened and keeps that id while it is shown.
class SelectedCompany : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    std::optional<qint64> id() const { return m_id; }
    /// A positive id selects a company; anything else clears the choice.
    void setId(std::optional<qint64> id);

signals:
    void changed();

private:
    std::optional<qint64> m_id;
};
