#pragma once

#include <QObject>
#include <QQmlParserStatus>
#include <QtQml/qqmlregistration.h>

#include <memory>

class ThemeModeNotifier;

/// The theme choice of the offline data page: the stored mode and its setter.
class AppearanceSettings : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)

    /// The mode as `ThemeMode` (light, dark, system); system until the stored one is read.
    Q_PROPERTY(int mode READ mode NOTIFY modeChanged)

public:
    explicit AppearanceSettings(QObject* parent = nullptr);
    ~AppearanceSettings() override;

    int mode() const;
    /// Publishes the mode at once and stores it; a failed write is logged.
    Q_INVOKABLE void setMode(int mode);

    void classBegin() override {}
    void componentComplete() override;

signals:
    void modeChanged();

private:
    std::shared_ptr<ThemeModeNotifier> m_notifier;
};
