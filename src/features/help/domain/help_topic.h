#pragma once

#include <QList>
#include <QString>

/// One topic of the help page. The body is plain text: blocks separated by one empty line,
/// lines inside a block by a single line break; bullet lines begin with "• ".
struct HelpTopic {
    QString id;
    QString title;
    QString body;

    bool operator==(const HelpTopic&) const = default;
};

/// The help page's topics, in the order shown.
const QList<HelpTopic>& helpTopics();
