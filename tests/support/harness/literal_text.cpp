/*
 * Walks the visual tree from a root item and sorts each text view containing the needle by whether
 * Qt would read its text as markup. Visibility is not looked at, so hidden views are listed too.
 */
#include "support/harness/literal_text.h"

#include <QQuickItem>
#include <QTextDocument>

namespace LiteralText {

namespace {

// Qt's text format values (Text.PlainText ... Text.MarkdownText).
constexpr int kLiteralTextPlainFormat = 0;
constexpr int kLiteralTextAutoFormat = 2;

void collectLiteralTextViews(QQuickItem* item, const QString& needle, Found& found)
{
    if (!item)
        return;
    // Asked by class name, as Qt keeps these classes in private headers; subclasses match as well.
    const bool isTextView = item->inherits("QQuickText") || item->inherits("QQuickTextEdit");
    if (isTextView) {
        const QString text = item->property("text").toString();
        if (text.contains(needle)) {
            const int format = item->property("textFormat").toInt();
            // Automatic format is decided on the view's whole text, not just the needle:
            // "<b>x</b>" counts as markup, "a < b" as plain. Any other format but plain counts as
            // markup whatever the text.
            const bool rich = format != kLiteralTextPlainFormat && (format != kLiteralTextAutoFormat || Qt::mightBeRichText(text));
            const QString name = item->objectName().isEmpty()
                                     ? QString::fromLatin1(item->metaObject()->className()) + QLatin1String(" in ") +
                                           (item->parentItem() ? item->parentItem()->objectName() : QString())
                                     : item->objectName();
            (rich ? found.markup : found.plain).append(name);
        }
    }
    const QList<QQuickItem*> children = item->childItems();
    for (QQuickItem* child : children)
        collectLiteralTextViews(child, needle, found);
}

} // namespace

Found viewsShowing(QQuickItem* root, const QString& needle)
{
    Found found;
    collectLiteralTextViews(root, needle, found);
    return found;
}

} // namespace LiteralText
