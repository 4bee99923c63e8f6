/*
 * Keeps a set of optional child items in step with the bubble's state. The setters, the frame's
 * change signal and the row's movement all lead to `update`, which works out for each part whether
 * it should exist and hands the answer to `show`. `show` acts only on a difference, building
 * through `make` or taking the item away. `make` draws on components shared by the whole engine,
 * so only the items themselves belong to one bubble. Nothing is built before `componentComplete`
 * has run and the six object inputs are set.
 */
#include "screens/chat/bubble_parts.h"

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>

namespace {

// What each part's file takes (its required properties).
enum BubblePartInput { TakesFrame = 1, TakesBubble = 2, TakesRow = 4, TakesQuoteSlot = 8 };

// One row of the table that `make` indexes by part. `inputs` is a union of `BubblePartInput` bits,
// tested one by one: the retry label has 1 | 2 = 3, so it gets `frame` and `bubble` but neither
// `row` nor `quoteSlot`.
struct BubblePartFile {
    const char* name;
    int inputs;
};

// In the order of BubbleParts::Part.
const BubblePartFile bubblePartFiles[] = {
    {"BubbleForwardedLabel.qml", TakesFrame},
    {"BubbleFooterMarks.qml", TakesFrame},
    {"BubbleTicks.qml", TakesFrame},
    {"BubbleRetry.qml", TakesFrame | TakesBubble},
    {"BubbleSelectionBackground.qml", TakesFrame | TakesBubble},
    {"BubbleSelectionTap.qml", TakesBubble},
    {"BubbleSwipeSign.qml", TakesBubble | TakesRow},
    {"BubbleQuoteTap.qml", TakesBubble | TakesQuoteSlot},
};

// One component per engine and file, kept by the engine's root context: the first part of a
// kind loads its type, the others are made from it. (The root context goes early in the
// engine's destruction, while the components can still let their types go.)
QQmlComponent* bubblePartComponent(QQmlEngine* engine, const QUrl& url)
{
    QQmlContext* keeper = engine->rootContext();
    // The full address serves as the object name, so equal file names in different folders get
    // separate components.
    const QString name = QStringLiteral("bubblePart:") + url.toString();
    if (auto* known = keeper->findChild<QQmlComponent*>(name, Qt::FindDirectChildrenOnly))
        return known;
    // Loading is asked to be synchronous because `make` begins creating from the component right
    // after this call.
    auto* component = new QQmlComponent(engine, url, QQmlComponent::PreferSynchronous, keeper);
    component->setObjectName(name);
    return component;
}

} // namespace

BubbleParts::BubbleParts(QObject* parent) : QObject(parent) {}

// The parts are brought up to date before the signal goes out, so a handler of `inputsChanged`
// already sees the parts that match the new input. An equal value does neither.
template <typename Input, typename Value>
void BubbleParts::take(Input& input, Value value)
{
    if (input == value)
        return;
    input = value;
    update();
    emit inputsChanged();
}

void BubbleParts::setFrame(BubbleFrame* frame)
{
    // Checked here as well as in `take`, so that setting the same frame leaves its connection
    // alone.
    if (m_frame == frame)
        return;
    // The old frame has to be let go while `m_frame` still points to it; `take` overwrites the
    // pointer.
    if (m_frame)
        disconnect(m_frame, nullptr, this, nullptr);
    if (frame)
        connect(frame, &BubbleFrame::changed, this, &BubbleParts::update);
    take(m_frame, frame);
}

void BubbleParts::setBubble(QQuickItem* bubble)
{
    take(m_bubble, bubble);
}

void BubbleParts::setRow(QQuickItem* row)
{
    if (m_row == row)
        return;
    if (m_row)
        disconnect(m_row, nullptr, this, nullptr);
    // Each step of a slide calls `update`; this stays cheap because `show` returns at once while
    // the sign's presence does not change.
    if (row)
        connect(row, &QQuickItem::xChanged, this, &BubbleParts::update);
    take(m_row, row);
}

void BubbleParts::setSenderLine(QQuickItem* line)
{
    take(m_senderLine, line);
}

void BubbleParts::setQuoteSlot(QQuickItem* slot)
{
    take(m_quoteSlot, slot);
}

void BubbleParts::setTime(QQuickItem* time)
{
    take(m_time, time);
}

void BubbleParts::setSelectionMode(bool on)
{
    take(m_selectionMode, on);
}

void BubbleParts::setQuoteTappable(bool tappable)
{
    take(m_quoteTappable, tappable);
}

void BubbleParts::componentComplete()
{
    m_complete = true;
    update();
}

void BubbleParts::update()
{
    // Made by QML, the inputs are set one by one: the parts wait for all of them.
    if (!m_complete || !m_frame || !m_bubble || !m_row || !m_senderLine || !m_quoteSlot || !m_time)
        return;
    // The inputs are weak pointers, so one that was destroyed counts as unset and stops the update
    // above.
    const BubbleFrame& frame = *m_frame;
    QQuickItem* column = m_senderLine->parentItem();
    bool changed = show(Forwarded, frame.showForwarded(), column, Place::Before, m_senderLine);
    changed |= show(Marks, frame.showStar() || frame.showEdited(), m_time->parentItem(), Place::Before, m_time);
    // A message to be retried shows no delivery label even when the frame asks for both, so the
    // two never share the place after the time.
    changed |= show(Ticks, frame.showDelivery() && !frame.showRetry(), m_time->parentItem(), Place::After, m_time);
    changed |= show(Retry, frame.showRetry(), m_time->parentItem(), Place::After, m_time);
    changed |= show(SelectionBackground, m_selectionMode, m_bubble, Place::Bottom);
    changed |= show(SelectionTap, m_selectionMode, m_bubble, Place::Top);
    changed |= show(SwipeSign, m_row->x() != 0, m_row->parentItem(), Place::Before, m_row);
    changed |= show(QuoteTap, m_quoteTappable, column ? column->parentItem() : nullptr, Place::After, column);
    // One signal covers the whole pass, however many parts came or went.
    if (changed)
        emit partsChanged();
}

bool BubbleParts::show(Part part, bool shown, QQuickItem* parent, Place place, QQuickItem* beside)
{
    QPointer<QQuickItem>& slot = m_parts[part];
    // The slot is a weak pointer: a part destroyed elsewhere reads as absent and is made again on
    // the next update if still wanted.
    if (shown == !slot.isNull())
        return false;
    if (shown) {
        slot = make(part, parent, place, beside);
        // A part that could not be made counts as no change; its slot stays empty, so the next
        // update tries again.
        return !slot.isNull();
    }
    // As a loader lets its item go: out of sight at once, deleted once control returns.
    QQuickItem* gone = slot;
    // The slot is emptied first, so code that runs in response to the next calls already finds the
    // part gone.
    slot = nullptr;
    gone->setParentItem(nullptr);
    gone->setVisible(false);
    gone->deleteLater();
    return true;
}

QQuickItem* BubbleParts::make(Part part, QQuickItem* parent, Place place, QQuickItem* beside)
{
    // The context gives both the engine and the base address the file name is resolved against. An
    // object not created by QML has none, and then no part is made.
    QQmlContext* context = qmlContext(this);
    if (!context || !parent)
        return nullptr;
    const BubblePartFile& file = bubblePartFiles[part];
    QQmlComponent* component = bubblePartComponent(context->engine(), context->resolvedUrl(QUrl(QString::fromLatin1(file.name))));
    // Creation is split in two: required properties must be given between `beginCreate` and
    // `completeCreate`, and bindings first run with the item already in its place.
    QObject* object = component->beginCreate(context);
    auto* item = qobject_cast<QQuickItem*>(object);
    if (!item) {
        qWarning() << "BubbleParts: could not make" << file.name << component->errorString();
        delete object;
        return nullptr;
    }
    QVariantMap inputs;
    if (file.inputs & TakesFrame)
        inputs.insert(QStringLiteral("frame"), QVariant::fromValue(m_frame.data()));
    if (file.inputs & TakesBubble)
        inputs.insert(QStringLiteral("bubble"), QVariant::fromValue(m_bubble.data()));
    if (file.inputs & TakesRow)
        inputs.insert(QStringLiteral("row"), QVariant::fromValue(m_row.data()));
    if (file.inputs & TakesQuoteSlot)
        inputs.insert(QStringLiteral("quoteSlot"), QVariant::fromValue(m_quoteSlot.data()));
    component->setInitialProperties(item, inputs);
    // The QObject parent owns the part's lifetime, while the visual parent set below only decides
    // where it is drawn.
    item->setParent(this);
    // Listed before the new item joins, so that `front` is the lowest of the older children and
    // not the item itself.
    const QList<QQuickItem*> siblings = parent->childItems();
    item->setParentItem(parent);
    switch (place) {
    case Place::Before:
        item->stackBefore(beside);
        break;
    case Place::After:
        item->stackAfter(beside);
        break;
    case Place::Bottom:
        if (!siblings.isEmpty())
            item->stackBefore(siblings.front());
        break;
    case Place::Top:
        break; // a new child is the topmost
    }
    component->completeCreate();
    return item;
}
