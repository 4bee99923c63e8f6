#pragma once

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

/// The help page's topics as a list: `topicId`, `title` and `body`, made safe to show.
class HelpTopicsModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT

public:
    enum Role { TopicIdRole = Qt::UserRole + 1, TitleRole, BodyRole };

    explicit HelpTopicsModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
};
