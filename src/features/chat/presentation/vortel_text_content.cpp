#include "features/chat/presentation/vortel_text_content.h"

#include "core/providers/qml_services.h"
#include "core/text/sanitize.h"
#include "data/links/link_opener_provider.h"
#include "features/chat/domain/mentions.h"
#include "shared/markup/links_in_text.h"
#include "shared/markup/markup_rich_text.h"
#include "shared/markup/vortel_spans.h"

namespace {

QList<MarkupRun> runsWithMentions(const QString& text, const QVariantMap& mentions)
{
    if (mentions.isEmpty() || !text.contains(QLatin1Char('@')))
        return buildVortelSpans(text);
    MentionsMap map;
    for (auto it = mentions.constBegin(); it != mentions.constEnd(); ++it)
        map.insert(it.key(), it.value().toString());
    QList<MarkupRun> runs;
    for (const SegmentoMencao& segment : segmentarMencoes(text, map)) {
        if (!segment.isMention) {
            runs += buildVortelSpans(segment.text);
            continue;
        }
        MarkupRun mention;
        mention.text = segment.text;
        mention.mention = segment.username.value_or(QString());
        runs.append(mention);
    }
    return runs;
}

} // namespace

VortelTextContent::VortelTextContent(QObject* parent) : QObject(parent) {}

VortelTextContent::~VortelTextContent() = default;

void VortelTextContent::componentComplete()
{
    if (m_opener)
        return;
    if (ProviderContainer* container = QmlServices::container(this))
        m_opener = container->read(linkOpenerProvider);
}

void VortelTextContent::setText(const QString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    rebuild();
}

void VortelTextContent::setMentions(const QVariantMap& mentions)
{
    if (mentions == m_mentions)
        return;
    m_mentions = mentions;
    rebuild();
}

void VortelTextContent::setMentionsTappable(bool tappable)
{
    if (tappable == m_mentionsTappable)
        return;
    m_mentionsTappable = tappable;
    rebuild();
}

void VortelTextContent::setLinkify(bool linkify)
{
    if (linkify == m_linkify)
        return;
    m_linkify = linkify;
    rebuild();
}

void VortelTextContent::setLinkColor(const QColor& color)
{
    if (color == m_linkColor)
        return;
    m_linkColor = color;
    rebuild();
}

void VortelTextContent::setMentionColor(const QColor& color)
{
    if (color == m_mentionColor)
        return;
    m_mentionColor = color;
    rebuild();
}

void VortelTextContent::rebuild()
{
    QList<MarkupRun> runs = runsWithMentions(sanitizeForText(m_text), m_mentions);
    if (m_linkify)
        runs = withLinks(runs);
    m_runs = runs;
    m_richText = markupRunsToRichText(m_runs, {m_linkColor, m_mentionColor, m_mentionsTappable});
    emit changed();
}

void VortelTextContent::activate(const QString& anchor)
{
    const std::optional<qsizetype> index = markupRunIndexOfAnchor(anchor);
    if (!index || *index >= m_runs.size())
        return;
    const MarkupRun run = m_runs[*index];
    if (run.link) {
        const std::optional<QString> failure =
            m_opener ? m_opener->open(*run.link) : std::optional<QString>(LinkOpener::failureText());
        if (failure)
            emit notice(*failure);
    } else if (run.mention && m_mentionsTappable) {
        emit mentionTapped(*run.mention);
    }
}
