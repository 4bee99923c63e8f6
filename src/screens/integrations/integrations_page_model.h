#pragma once

#include "core/result/result.h"
#include "shared/models/keyed_list_model.h"

#include <QByteArrayList>
#include <QList>
#include <QQmlParserStatus>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <memory>

class IntegrationsRepository;

/// What the keys, bots and webhooks pages share: a list of rows for one company, loaded
/// when the page opens and again on a pull, a retry or after a change; a loading flag and
/// the last listing error. Rows stay while a reload runs, and a failed reload with rows
/// shown changes nothing on the page. A failed action is announced once by `actionFailed`.
/// The rows are maps of the page's role names, keyed by the first (the row's id); a reload
/// changes only the rows that differ.
class IntegrationsPageModel : public KeyedListModel<QVariantMap>, public QQmlParserStatus {
    Q_OBJECT
    QML_ANONYMOUS
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(qint64 companyId READ companyId WRITE setCompanyId NOTIFY companyIdChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)

public:
    /// `roleKeys`: the names of the rows' values, in role order, the id first.
    IntegrationsPageModel(const QByteArrayList& roleKeys, QObject* parent = nullptr);
    ~IntegrationsPageModel() override;

    /// Gives the page its repository (QML takes the container's).
    void setRepository(std::shared_ptr<IntegrationsRepository> repository);

    qint64 companyId() const { return m_companyId; }
    void setCompanyId(qint64 companyId);
    bool loading() const { return m_loading; }
    QString error() const { return m_error; }

    /// Loads the rows again; the old rows stay visible meanwhile.
    Q_INVOKABLE void reload();
    /// The reload as a task, for tests.
    QCoro::Task<> reloadNow();

    /// Puts a secret on the clipboard as plain text, marked so that clipboard managers
    /// and histories skip it.
    Q_INVOKABLE static void copySecret(const QString& secret);

    void classBegin() override {}
    void componentComplete() override;

signals:
    void companyIdChanged();
    void loadingChanged();
    void errorChanged();
    /// A create, change or removal failed: the text for a snack bar.
    void actionFailed(const QString& text);

protected:
    /// The page's listing, as rows of the role keys.
    virtual QCoro::Task<Result<QList<QVariantMap>>> fetchRows(std::shared_ptr<IntegrationsRepository> repository,
                                                             qint64 companyId);

    std::shared_ptr<IntegrationsRepository> repository() const { return m_repository; }

private:
    void setLoading(bool loading);
    void setError(const QString& error);

    std::shared_ptr<IntegrationsRepository> m_repository;
    qint64 m_companyId = 0;
    bool m_loading = false;
    QString m_error;
};
