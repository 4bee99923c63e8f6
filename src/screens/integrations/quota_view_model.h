#pragma once

#include "features/integrations/domain/quota_summary.h"

#include <QObject>
#include <QQmlParserStatus>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class IntegrationsRepository;

/// The quota page: the company's usage this month against its quota, the alert and the
/// history bars. A failure is shown only while no summary has been shown; a later one
/// leaves the old summary.
class QuotaViewModel : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(qint64 companyId READ companyId WRITE setCompanyId NOTIFY companyIdChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)
    Q_PROPERTY(bool hasSummary READ hasSummary NOTIFY changed)
    Q_PROPERTY(QString monthTitle READ monthTitle NOTIFY changed)
    Q_PROPERTY(QString usageLine READ usageLine NOTIFY changed)
    /// -1 without a limit: the bar moves.
    Q_PROPERTY(double barFraction READ barFraction NOTIFY changed)
    Q_PROPERTY(QString barTone READ barTone NOTIFY changed)
    Q_PROPERTY(QString alertLine READ alertLine NOTIFY changed)
    Q_PROPERTY(QString alertTone READ alertTone NOTIFY changed)
    /// One entry per month: {"count", "label", "height"} (height out of 80).
    Q_PROPERTY(QVariantList bars READ bars NOTIFY changed)

public:
    explicit QuotaViewModel(QObject* parent = nullptr);
    ~QuotaViewModel() override;

    void setRepository(std::shared_ptr<IntegrationsRepository> repository);

    qint64 companyId() const { return m_companyId; }
    void setCompanyId(qint64 companyId);
    bool loading() const { return m_loading; }
    QString error() const { return m_error; }
    bool hasSummary() const { return m_summary.has_value(); }
    QString monthTitle() const;
    QString usageLine() const;
    double barFraction() const;
    QString barTone() const;
    QString alertLine() const;
    QString alertTone() const;
    QVariantList bars() const;

    Q_INVOKABLE void reload();
    QCoro::Task<> reloadNow();

    void classBegin() override {}
    void componentComplete() override;

signals:
    void companyIdChanged();
    void changed();

private:
    std::shared_ptr<IntegrationsRepository> m_repository;
    qint64 m_companyId = 0;
    bool m_loading = false;
    QString m_error;
    std::optional<QuotaSummary> m_summary;
};
