#pragma once

#include "features/share/domain/shared_item.h"

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

class ProviderContainer;
struct ForwardTargets;

/// The share page ("/share"): the items handed in, a caption and the send to the targets
/// that the page's recipients picker confirms (accepted contacts and groups, at most 30).
/// After a send that reached at least one conversation the page is done.
class ShareTargetViewModel : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)

    /// The route's items: a QList<SharedItem>; anything else counts as none.
    Q_PROPERTY(QVariant items READ items WRITE setItems NOTIFY itemsChanged)
    Q_PROPERTY(int itemCount READ itemCount NOTIFY itemsChanged)
    /// "empty", "file" (one item shown as a file) or "summary".
    Q_PROPERTY(QString previewKind READ previewKind NOTIFY itemsChanged)
    Q_PROPERTY(QString previewText READ previewText NOTIFY itemsChanged)
    Q_PROPERTY(bool sending READ sending NOTIFY stateChanged)
    Q_PROPERTY(bool done READ done NOTIFY stateChanged)

public:
    explicit ShareTargetViewModel(QObject* parent = nullptr);
    ~ShareTargetViewModel() override;

    QVariant items() const { return m_itemsValue; }
    void setItems(const QVariant& items);
    int itemCount() const { return int(m_items.size()); }
    QString previewKind() const;
    QString previewText() const;
    bool sending() const { return m_sending; }
    bool done() const { return m_done; }

    /// Sends the items with the caption to the picker's choice (user names and group ids,
    /// each in the order chosen); ignored while sending or once done.
    Q_INVOKABLE void send(const QStringList& receivers, const QVariantList& groupIds, const QString& caption);

    /// The items of a route extra: the list when it holds QList<SharedItem>, else none.
    static QList<SharedItem> itemsFrom(const QVariant& value);
    /// The summary for several items: one text per item, the empty ones dropped, joined by ", ".
    static QString summaryOf(const QList<SharedItem>& items);

    void classBegin() override {}
    void componentComplete() override;

signals:
    void itemsChanged();
    void stateChanged();
    /// A short message for the snack bar.
    void notice(const QString& text);
    /// The page should open this chat location ("/chat/<id>").
    void openRequested(const QString& location);

private:
    QCoro::Task<> runSend(ForwardTargets targets, QString caption);

    QPointer<ProviderContainer> m_container;
    QVariant m_itemsValue;
    QList<SharedItem> m_items;
    bool m_sending = false;
    bool m_done = false;
};
