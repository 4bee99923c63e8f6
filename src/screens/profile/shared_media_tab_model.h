#pragma once

#include "features/profile/domain/shared_media.h"
#include "screens/profile/shared_media_tile.h"
#include "shared/models/keyed_list_model.h"

#include <QQmlParserStatus>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <memory>

class SharedMediaApi;

/// One tab of the shared-media gallery ("media", "links" or "docs") for one contact: pages
/// of 48 by cursor, one load at a time. The rows are what the tab shows (the media tab
/// shows only images). A failure of a load from the start is the error text while the tab
/// has nothing; a failed next page is silent and the next scroll near the end tries again.
/// The rows are keyed by item id: a next page is one insert at the end.
class SharedMediaTabModel : public KeyedListModel<SharedMediaTile, qint64>, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)

    Q_PROPERTY(QString contact READ contact WRITE setContact NOTIFY contactChanged)
    Q_PROPERTY(QString tab READ tab WRITE setTab NOTIFY tabChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY stateChanged)
    Q_PROPERTY(bool loadedOnce READ loadedOnce NOTIFY stateChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY stateChanged)
    /// More pages exist and the tab may ask for them.
    Q_PROPERTY(bool hasMore READ hasMore NOTIFY stateChanged)
    /// Every item loaded, shown or not.
    Q_PROPERTY(int loadedCount READ loadedCount NOTIFY stateChanged)

public:
    enum Role {
        ItemIdRole = Qt::UserRole + 1,
        TitleRole,
        MessageRole,
        DetailRole,
        ImageUrlRole,
    };
    Q_ENUM(Role)

    /// Within this many pixels of the end, scrolling asks for the next page.
    static constexpr double kNearEndPx = 240;

    explicit SharedMediaTabModel(QObject* parent = nullptr);
    ~SharedMediaTabModel() override;

    /// For tests and tools: the API to ask (QML takes the container's).
    void setApi(std::shared_ptr<SharedMediaApi> api);

    QString contact() const { return m_contact; }
    void setContact(const QString& contact);
    QString tab() const { return sharedMediaTabKey(m_tab); }
    void setTab(const QString& tab);
    bool loading() const { return m_loading; }
    bool loadedOnce() const { return m_loadedOnce; }
    QString errorText() const { return m_errorText; }
    bool hasMore() const;
    int loadedCount() const { return int(m_items.size()); }

    /// Loads from the start (the first load, pull to refresh, "Tentar de novo").
    Q_INVOKABLE void reload();
    /// The view scrolled: loads the next page when `position` is within 240 px of
    /// `maxExtent`, more pages exist and no load runs.
    Q_INVOKABLE void scrolled(double position, double maxExtent);
    /// The addresses of the images loaded so far, in grid order.
    Q_INVOKABLE QStringList imageUrls() const;

    const QList<SharedMediaItem>& items() const { return m_items; }

    void classBegin() override {}
    void componentComplete() override;

signals:
    void contactChanged();
    void tabChanged();
    void stateChanged();

private:
    void load(bool fromStart);
    QCoro::Task<> runLoad(bool fromStart, qint64 cursor);
    /// Shows the items loaded so far as the tab draws them.
    void showItems();
    bool shows(const SharedMediaItem& item) const;
    SharedMediaTile tileOf(const SharedMediaItem& item) const;

    std::shared_ptr<SharedMediaApi> m_api;
    QString m_serverBase;
    QString m_contact;
    SharedMediaTab m_tab = SharedMediaTab::media;
    QList<SharedMediaItem> m_items;
    bool m_loading = false;
    bool m_loadedOnce = false;
    QString m_errorText;
    qint64 m_cursor = 0;
};
