#pragma once

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <memory>

class FollowedAsyncValue;
class KeyedListModelBase;
template <typename Row, typename Key>
class KeyedListModel;

/// The broadcast lists page: the user's lists as `broadcastListsProvider` holds them, and
/// the pull-to-refresh that is the only thing that reads them again.
class BroadcastListsViewModel : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_MOC_INCLUDE("shared/models/keyed_list_model_base.h")

    Q_PROPERTY(bool loading READ loading NOTIFY listsChanged)
    /// The failure's text form ("Bad state: <message>"); empty unless the read failed.
    Q_PROPERTY(QString errorText READ errorText NOTIFY listsChanged)
    Q_PROPERTY(bool empty READ empty NOTIFY listsChanged)
    Q_PROPERTY(bool refreshing READ refreshing NOTIFY listsChanged)
    /// Rows: key, listId, title, subtitle ("<n> membros").
    Q_PROPERTY(KeyedListModelBase* lists READ lists CONSTANT)

public:
    explicit BroadcastListsViewModel(QObject* parent = nullptr);
    ~BroadcastListsViewModel() override;

    bool loading() const;
    QString errorText() const;
    bool empty() const;
    bool refreshing() const { return m_refreshing; }
    KeyedListModelBase* lists() const;

    /// Reads the lists again.
    Q_INVOKABLE void refresh();

    void classBegin() override {}
    void componentComplete() override;

signals:
    void listsChanged();

private:
    void readLists();

    FollowedAsyncValue* m_followed = nullptr;
    KeyedListModel<QVariantMap, QString>* m_lists;
    bool m_refreshing = false;
};
