/*
 * Fills a keyed list model with the help topics once, at construction, pairing each role name with
 * a function that reads its value.
 */
#include "screens/help/help_topics_model.h"

#include "core/text/sanitize.h"

namespace {

// In the order of HelpTopicsModel::Role.
QList<KeyedListModel<HelpTopic>::Role> helpTopicRoles()
{
    using R = const HelpTopic&;
    // The id goes out unchanged, as it is also the row key; title and body are sanitized.
    return {
        {"topicId", [](R t) { return QVariant(t.id); }},
        {"title", [](R t) { return QVariant(sanitizeForText(t.title)); }},
        {"body", [](R t) { return QVariant(sanitizeForText(t.body)); }},
    };
}

} // namespace

HelpTopicsModel::HelpTopicsModel(QObject* parent)
    : KeyedListModel([](const HelpTopic& topic) { return topic.id; }, helpTopicRoles(), parent)
{
    setRows(helpTopics());
}
