/*
 * Holds a message's fields, the bubble's place and the theme as inputs, and derives from them what
 * the bubble draws. A setter that changes a value ends in inputWasSet, which marks the cached
 * Shown stale; the next getter that goes through worked() recomputes the whole struct once.
 * shown() and look() also note that a result was read, so changed and lookChanged go out only when
 * someone has read that half since its last signal. With a QML engine, the theme is read in
 * classBegin and followed from then on.
 */
#include "bubble_frame.h"

#include "bubble_keys.h"
#include "core/text/sanitize.h"
#include "core/user/avatar_address.h"
#include "data/http/server_base_url.h"
#include "forwarded_label.h"

#include <QMetaMethod>
#include <QQmlEngine>

namespace {

// A message id as QML hands it over: null or undefined for none, a whole number otherwise.
std::optional<qint64> bubbleFrameIdOf(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    bool ok = false;
    const qint64 id = value.toLongLong(&ok);
    // A value that does not convert, such as the text "abc", counts as no id rather than as 0.
    return ok ? std::optional<qint64>(id) : std::nullopt;
}

QVariant bubbleFrameIdValue(const std::optional<qint64>& id)
{
    return id ? QVariant::fromValue(*id) : QVariant();
}

// Scales the alpha the colour already has instead of replacing it: 0.5 faded by 0.7 gives 0.35.
QColor bubbleFrameFaded(QColor colour, double alpha)
{
    colour.setAlphaF(float(double(colour.alphaF()) * alpha));
    return colour;
}

// Empty text is stored as no value, so setting "" on a field that has none compares equal and
// signals nothing.
std::optional<QString> bubbleFrameOptionalText(const QString& text)
{
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

} // namespace

BubbleFrame::BubbleFrame(QObject* parent)
    : QObject(parent)
{
    // These stay in force when classBegin finds no engine or no theme, until the theme inputs are
    // set by hand.
    m_theme.surfaceContainerHighest = Qt::white;
    m_theme.onSurface = Qt::black;
}

// An input the look does not follow (a message field).
#define KOVA_BUBBLE_FRAME_SET(field, value) \
    do {                                    \
        if ((field) == (value))             \
            return;                         \
        (field) = (value);                  \
        inputWasSet(false, true);           \
    } while (false)

// An input only the look follows (the place in a run, the theme).
#define KOVA_BUBBLE_FRAME_SET_LOOK(field, value) \
    do {                                         \
        if ((field) == (value))                  \
            return;                              \
        (field) = (value);                       \
        inputWasSet(true, false);                \
    } while (false)

void BubbleFrame::classBegin()
{
    QQmlEngine* engine = qmlEngine(this);
    if (!engine)
        return;
    // Looked up once per process, and a failed lookup (-1) is kept too, so AppTheme must be
    // registered before the first frame with an engine is made.
    static const int themeType = qmlTypeId("Kova", 1, 0, "AppTheme");
    QObject* theme = themeType >= 0 ? engine->singletonInstance<QObject*>(themeType) : nullptr;
    if (!theme)
        return;
    m_appTheme = theme;
    m_theme.dark = theme->property("isDark").toBool();
    m_theme.surfaceContainerHighest = theme->property("surfaceContainerHighest").value<QColor>();
    m_theme.onSurface = theme->property("onSurface").value<QColor>();
    m_primary = theme->property("primary").value<QColor>();
    // The fields above were written without their setters, so no signal goes out and the cache has
    // to be marked here.
    m_stale = true;
    // Followed here rather than by four bindings on each bubble: a chat makes many bubbles,
    // and the theme seldom changes.
    static const QMetaMethod themeChanged = theme->metaObject()->method(theme->metaObject()->indexOfSignal("changed()"));
    // Found by its text name, so renaming followTheme, or moving it out of the slots section,
    // breaks this lookup without a compile error.
    static const QMetaMethod follow = staticMetaObject.method(staticMetaObject.indexOfSlot("followTheme()"));
    connect(theme, themeChanged, this, follow);
}

void BubbleFrame::followTheme()
{
    // The QPointer turns null once the theme object is destroyed.
    if (!m_appTheme)
        return;
    // Goes through the setters so that a theme property that kept its value signals nothing.
    setDark(m_appTheme->property("isDark").toBool());
    setSurfaceContainerHighest(m_appTheme->property("surfaceContainerHighest").value<QColor>());
    setOnSurface(m_appTheme->property("onSurface").value<QColor>());
    setPrimary(m_appTheme->property("primary").value<QColor>());
}

QVariant BubbleFrame::messageId() const
{
    return bubbleFrameIdValue(m_message.id);
}

void BubbleFrame::setMessageId(const QVariant& id)
{
    // Written out instead of using the macro because the id has its own signal; inputWasSet still
    // follows, since the keys depend on the id.
    const std::optional<qint64> value = bubbleFrameIdOf(id);
    if (value == m_message.id)
        return;
    m_message.id = value;
    emit messageIdChanged();
    inputWasSet(false, true);
}

void BubbleFrame::setSender(const QString& sender)
{
    KOVA_BUBBLE_FRAME_SET(m_message.sender, sender);
}

QString BubbleFrame::msgType() const
{
    return messageTypeName(m_message.type);
}

void BubbleFrame::setMsgType(const QString& type)
{
    // The macro expands its value twice, once to compare and once to store, so the expression
    // passed must have no side effects. The comparison is between parsed types, not names.
    KOVA_BUBBLE_FRAME_SET(m_message.type, messageTypeFromName(type));
}

void BubbleFrame::setTimestamp(const QDateTime& timestamp)
{
    KOVA_BUBBLE_FRAME_SET(m_message.timestamp, timestamp);
}

QString BubbleFrame::status() const
{
    return messageStatusName(m_message.status);
}

void BubbleFrame::setStatus(const QString& status)
{
    KOVA_BUBBLE_FRAME_SET(m_message.status, messageStatusFromName(status));
}

void BubbleFrame::setIsRead(bool read)
{
    KOVA_BUBBLE_FRAME_SET(m_message.isRead, read);
}

void BubbleFrame::setAudioPlayed(bool played)
{
    KOVA_BUBBLE_FRAME_SET(m_message.audioPlayed, played);
}

void BubbleFrame::setIsFavorite(bool favorite)
{
    KOVA_BUBBLE_FRAME_SET(m_message.isFavorite, favorite);
}

QVariant BubbleFrame::editedFromId() const
{
    return bubbleFrameIdValue(m_message.editedFromId);
}

void BubbleFrame::setEditedFromId(const QVariant& id)
{
    KOVA_BUBBLE_FRAME_SET(m_message.editedFromId, bubbleFrameIdOf(id));
}

void BubbleFrame::setForwardedFrom(const QString& origin)
{
    KOVA_BUBBLE_FRAME_SET(m_message.forwardedFrom, bubbleFrameOptionalText(origin));
}

void BubbleFrame::setForwardedFromDisplayName(const QString& name)
{
    KOVA_BUBBLE_FRAME_SET(m_message.forwardedFromDisplayName, bubbleFrameOptionalText(name));
}

void BubbleFrame::setClientNonce(const QString& nonce)
{
    KOVA_BUBBLE_FRAME_SET(m_message.clientNonce, nonce);
}

void BubbleFrame::setIsMine(bool mine)
{
    if (mine == m_isMine)
        return;
    m_isMine = mine;
    emit isMineChanged();
    // The one input both halves follow: it picks the colours, corner and margins, and also the
    // delivery label, sender line and avatar.
    inputWasSet(true, true);
}

void BubbleFrame::setStartsRun(bool starts)
{
    KOVA_BUBBLE_FRAME_SET_LOOK(m_startsRun, starts);
}

void BubbleFrame::setSenderName(const QString& name)
{
    KOVA_BUBBLE_FRAME_SET(m_senderName, name);
}

void BubbleFrame::setCanRetry(bool can)
{
    KOVA_BUBBLE_FRAME_SET(m_canRetry, can);
}

void BubbleFrame::setDark(bool dark)
{
    KOVA_BUBBLE_FRAME_SET_LOOK(m_theme.dark, dark);
}

void BubbleFrame::setSurfaceContainerHighest(const QColor& colour)
{
    KOVA_BUBBLE_FRAME_SET_LOOK(m_theme.surfaceContainerHighest, colour);
}

void BubbleFrame::setOnSurface(const QColor& colour)
{
    KOVA_BUBBLE_FRAME_SET_LOOK(m_theme.onSurface, colour);
}

void BubbleFrame::setPrimary(const QColor& colour)
{
    KOVA_BUBBLE_FRAME_SET_LOOK(m_primary, colour);
}

#undef KOVA_BUBBLE_FRAME_SET
#undef KOVA_BUBBLE_FRAME_SET_LOOK

QString BubbleFrame::tickStatus() const
{
    // On other people's messages the footer's tick still holds its default, sent; the check keeps
    // that from being reported as a status.
    return showDelivery() ? tickStatusName(shown().footer.tick) : QString();
}

void BubbleFrame::inputWasSet(bool lookInput, bool contentInput)
{
    // Marked before any signal goes out, because a handler may read a result while the signal is
    // being sent and must get a fresh one.
    m_stale = true;
    emit inputChanged();
    if (lookInput && m_lookRead) {
        // Cleared before the emit: bindings that read again during it set the flag anew, and
        // clearing it afterwards would lose that and silence the next change. It also limits
        // repeats: if five inputs are set with no read in between, at most the first one signals.
        m_lookRead = false;
        emit lookChanged();
    }
    if (contentInput && m_read) {
        m_read = false;
        emit changed();
    }
}

// Worked out from the inputs directly; a read still asks to hear of their next change.
QColor BubbleFrame::highlightColor() const
{
    m_lookRead = true;
    return BubbleLook::highlightColour(m_primary, m_theme.dark);
}

QColor BubbleFrame::selectedColor() const
{
    m_lookRead = true;
    return BubbleLook::selectedColour(m_primary, m_theme.dark);
}

const BubbleFrame::Shown& BubbleFrame::shown() const
{
    m_read = true;
    return worked();
}

const BubbleFrame::Shown& BubbleFrame::look() const
{
    m_lookRead = true;
    return worked();
}

// Does not note a read, so a caller that needs to hear of changes must come through shown() or
// look(). Both halves share one stale flag: after a change to either, the first read works out
// everything, and later reads return the same struct.
const BubbleFrame::Shown& BubbleFrame::worked() const
{
    if (!m_stale)
        return m_shown;
    m_stale = false;
    m_shown.look = BubbleLook::of(m_isMine, m_startsRun, m_theme);
    m_shown.footer = BubbleFooter::of(m_message, m_isMine, m_canRetry);
    m_shown.softForeground = bubbleFrameFaded(m_shown.look.foreground, 0.7);
    m_shown.faintForeground = bubbleFrameFaded(m_shown.look.foreground, 0.6);
    const std::optional<ForwardedLabel> forwarded = ForwardedLabel::of(m_message);
    m_shown.forwardedFirstLine = forwarded ? forwarded->firstLine : QString();
    m_shown.forwardedGroupLine = forwarded ? forwarded->groupLine : QString();
    m_shown.senderText = !m_isMine && !m_senderName.isEmpty() ? sanitizeForText(m_senderName) : QString();
    // A name that is empty or only spaces falls back to the message's sender.
    m_shown.avatarName = sanitizeForText(m_senderName.trimmed().isEmpty() ? m_message.sender : m_senderName);
    // A system line has no sender to picture: no address, so nothing is asked of the server.
    m_shown.avatarUrl = m_isMine || m_message.isSystemLine()
                            ? QString()
                            : avatarAddress(serverBaseUrl().toString(), m_message.sender).value_or(QString());
    m_shown.messageKey = BubbleKeys::messageKey(m_message);
    m_shown.swipeKey = BubbleKeys::swipeKey(m_message);
    return m_shown;
}
