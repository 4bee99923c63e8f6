/*
 * Turns a message's text into styled runs and rich text, and acts on taps on its links and
 * mentions. Setters only mark the result stale; built() makes it at the next read, or takes it
 * from a per-thread cache when the same inputs were rendered before and are still kept. The
 * changed signal goes out only if the result was read since the last one. Anchors in the rich text
 * lead back to runs by index, which activate() uses to open a link or report a mention.
 */
#include "screens/chat/vortel_text_content.h"

#include "core/providers/qml_services.h"
#include "core/text/sanitize.h"
#include "data/links/link_opener_provider.h"
#include "features/chat/domain/mentions.h"
#include "shared/markup/links_in_text.h"
#include "shared/markup/markup_rich_text.h"
#include "shared/markup/vortel_spans.h"

#include <QCache>

#include <algorithm>
#include <memory>

namespace {

QList<MarkupRun> runsWithMentions(const QString& text, const QVariantMap& mentions)
{
    if (mentions.isEmpty() || !text.contains(QLatin1Char('@')))
        return buildVortelSpans(text);
    MentionsMap map;
    for (auto it = mentions.constBegin(); it != mentions.constEnd(); ++it)
        map.insert(it.key(), it.value().toString());
    QList<MarkupRun> runs;
    // Each stretch between mentions is parsed for markup on its own, and a mention becomes one run
    // whose text is taken as it stands.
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

// What one text drew, kept so that a bubble made again for the same message (scrolling
// back and forth, opening the conversation again) skips the markup renderer.
struct VortelRendered {
    QList<MarkupRun> runs;
    QString richText;
    bool plain = true;
    QString plainText;
    bool breaksLines = false;
};

bool isPlainRun(const MarkupRun& run)
{
    return !run.bold && !run.italic && !run.strike && !run.code && !run.mention && !run.link;
}

// Every input that affects the drawing must be in the key, or a bubble could show another setup's
// result. With linkify on, mentions not tappable, opaque blue links, opaque red mentions and no
// mention map, the text "oi" gives 10ff0000ff:ffff0000, the character 0x1d, then oi. The map
// iterates in key order, so equal mentions give equal keys.
QString vortelRenderKey(const QString& text, const QVariantMap& mentions, bool tappable, bool linkify,
                        const QColor& linkColor, const QColor& mentionColor)
{
    QString key;
    key.reserve(text.size() + 40);
    key += QLatin1Char(linkify ? '1' : '0');
    key += QLatin1Char(tappable ? '1' : '0');
    key += QString::number(linkColor.rgba(), 16);
    key += QLatin1Char(':');
    key += QString::number(mentionColor.rgba(), 16);
    for (auto it = mentions.constBegin(); it != mentions.constEnd(); ++it) {
        key += QChar(0x1f);
        key += it.key();
        key += QChar(0x1e);
        key += it.value().toString();
    }
    key += QChar(0x1d);
    key += text;
    return key;
}

// Texts of some hundreds of bubbles; UI-thread objects only, so one cache per thread.
QCache<QString, VortelRendered>& vortelRenderCache()
{
    // Entries are inserted at the default cost of 1, so at most 1000 are kept.
    thread_local QCache<QString, VortelRendered> cache(1000);
    return cache;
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

// As in the other setters, an equal value returns early, so a binding evaluated again neither
// forces a rebuild nor signals.
void VortelTextContent::setText(const QString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    inputWasSet();
}

void VortelTextContent::setMentions(const QVariantMap& mentions)
{
    if (mentions == m_mentions)
        return;
    m_mentions = mentions;
    inputWasSet();
}

void VortelTextContent::setMentionsTappable(bool tappable)
{
    if (tappable == m_mentionsTappable)
        return;
    m_mentionsTappable = tappable;
    inputWasSet();
}

void VortelTextContent::setLinkify(bool linkify)
{
    if (linkify == m_linkify)
        return;
    m_linkify = linkify;
    inputWasSet();
}

void VortelTextContent::setLinkColor(const QColor& color)
{
    if (color == m_linkColor)
        return;
    m_linkColor = color;
    inputWasSet();
}

void VortelTextContent::setMentionColor(const QColor& color)
{
    if (color == m_mentionColor)
        return;
    m_mentionColor = color;
    inputWasSet();
}

void VortelTextContent::inputWasSet()
{
    m_stale = true;
    // Several setters in a row signal once at most, unless a read falls between them. The flag is
    // cleared before the signal, because a handler that reads at once sets it again in built().
    if (m_read) {
        m_read = false;
        emit changed();
    }
}

const VortelTextContent::Built& VortelTextContent::built() const
{
    // Set even when the result is current, so that the next input change is announced.
    m_read = true;
    if (!m_stale)
        return m_built;
    m_stale = false;
    const QString key = vortelRenderKey(m_text, m_mentions, m_mentionsTappable, m_linkify, m_linkColor, m_mentionColor);
    QCache<QString, VortelRendered>& cache = vortelRenderCache();
    const auto show = [this](const VortelRendered& rendered) {
        m_built.runs = rendered.runs;
        m_built.richText = rendered.richText;
        m_built.plain = rendered.plain;
        m_built.plainText = rendered.plainText;
        m_built.breaksLines = rendered.breaksLines;
    };
    if (const VortelRendered* kept = cache.object(key)) {
        show(*kept);
    } else {
        auto made = std::make_unique<VortelRendered>();
        made->runs = runsWithMentions(sanitizeForText(m_text), m_mentions);
        if (m_linkify)
            made->runs = withLinks(made->runs);
        // The run list must be final by now, since anchors are later resolved by index into it.
        made->richText = markupRunsToRichText(made->runs, {m_linkColor, m_mentionColor, m_mentionsTappable});
        made->plain = std::all_of(made->runs.cbegin(), made->runs.cend(), isPlainRun);
        if (made->plain)
            for (const MarkupRun& run : std::as_const(made->runs))
                made->plainText += run.text;
        made->breaksLines = std::any_of(made->runs.cbegin(), made->runs.cend(), [](const MarkupRun& run) {
            return run.text.contains(QLatin1Char('\n')) || run.text.contains(QLatin1Char('\r'))
                   || run.text.contains(QChar::LineSeparator) || run.text.contains(QChar::ParagraphSeparator);
        });
        // Copied out while made still owns the object; after release() the cache owns it and may
        // delete it on a later insert.
        show(*made);
        cache.insert(key, made.release());
    }
    followPointer();
    return m_built;
}

void VortelTextContent::followPointer() const
{
    auto* label = qobject_cast<QQuickItem*>(parent());
    // Hover is accepted only for text that is not plain. The connection is made once and stays
    // when hover is turned off; it goes by signal name, since QQuickItem itself declares no
    // linkHovered.
    const bool wanted = !m_built.plain;
    if (!label || label->acceptHoverEvents() == wanted)
        return;
    label->setAcceptHoverEvents(wanted);
    if (wanted && !m_pointerFollowed) {
        m_pointerFollowed = true;
        QObject::connect(label, SIGNAL(linkHovered(QString)), this, SLOT(pointAt(QString)));
    }
}

void VortelTextContent::pointAt(const QString& link)
{
    auto* label = qobject_cast<QQuickItem*>(parent());
    if (!label)
        return;
    // An empty link means the pointer has left the link.
    if (link.isEmpty())
        label->unsetCursor();
    else
        label->setCursor(Qt::PointingHandCursor);
}

void VortelTextContent::activate(const QString& anchor)
{
    const std::optional<qsizetype> index = markupRunIndexOfAnchor(anchor);
    const QList<MarkupRun>& shownRuns = runs();
    if (!index || *index >= shownRuns.size())
        return;
    // A copy, because opening a link or a signal handler may set new input and rebuild the list
    // behind the reference.
    const MarkupRun run = shownRuns[*index];
    if (run.link) {
        // Without an opener the tap still gets an answer, the opener's general failure text.
        const std::optional<QString> failure =
            m_opener ? m_opener->open(*run.link) : std::optional<QString>(LinkOpener::failureText());
        if (failure)
            emit notice(*failure);
    } else if (run.mention && m_mentionsTappable) {
        emit mentionTapped(*run.mention);
    }
}
