#include "screens/help/help_topics_model.h"

#include "core/text/sanitize.h"
#include "features/help/domain/help_topic.h"

HelpTopicsModel::HelpTopicsModel(QObject* parent)
    : QAbstractListModel(parent)
{
}

int HelpTopicsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(helpTopics().size());
}

QVariant HelpTopicsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= helpTopics().size())
        return {};
    const HelpTopic& topic = helpTopics().at(index.row());
    switch (role) {
    case TopicIdRole: return topic.id;
    case TitleRole: return sanitizeForText(topic.title);
    case BodyRole: return sanitizeForText(topic.body);
    default: return {};
    }
}

QHash<int, QByteArray> HelpTopicsModel::roleNames() const
{
    return {{TopicIdRole, "topicId"}, {TitleRole, "title"}, {BodyRole, "body"}};
}
