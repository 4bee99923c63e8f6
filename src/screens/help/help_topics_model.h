#pragma once

#include "features/help/domain/help_topic.h"
#include "shared/models/keyed_list_model.h"

#include <QtQml/qqmlregistration.h>

/// The help page's topics as a list keyed by topic id: `topicId`, `title` and `body`,
/// made safe to show.
class HelpTopicsModel : public KeyedListModel<HelpTopic> {
    Q_OBJECT
    QML_ELEMENT

public:
    enum Role { TopicIdRole = Qt::UserRole + 1, TitleRole, BodyRole };

    explicit HelpTopicsModel(QObject* parent = nullptr);
};
