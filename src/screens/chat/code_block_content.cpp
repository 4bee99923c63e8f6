/*
 * Derives everything a code block displays from two inputs, the raw code and the language name.
 * Either setter runs `rebuild`, which recomputes all derived values together and announces them
 * with a single signal. Copying uses the derived text, not the raw input, so the clipboard gets
 * what the reader sees.
 */
#include "screens/chat/code_block_content.h"

#include "core/logger/app_logger.h"
#include "core/providers/qml_services.h"
#include "core/text/sanitize.h"
#include "platform/media/media_platform_providers.h"
#include "shared/markup/code_detection.h"
#include "shared/markup/code_highlighter.h"
#include "shared/markup/markup_rich_text.h"

#include <exception>

CodeBlockContent::CodeBlockContent(QObject* parent) : QObject(parent)
{
    // Run once up front so that the derived values are consistent even if neither input is ever
    // set.
    rebuild();
}

CodeBlockContent::~CodeBlockContent() = default;

void CodeBlockContent::componentComplete()
{
    // A clipboard given earlier through `setClipboard` wins over the container's.
    if (m_clipboard)
        return;
    if (ProviderContainer* container = QmlServices::container(this))
        m_clipboard = container->read(clipboardProvider);
}

void CodeBlockContent::setCode(const QString& code)
{
    if (code == m_code)
        return;
    m_code = code;
    rebuild();
}

void CodeBlockContent::setLanguage(const QString& language)
{
    if (language == m_language)
        return;
    m_language = language;
    rebuild();
}

QString CodeBlockContent::header() const
{
    return m_languageId.isEmpty() ? QStringLiteral("CODE") : m_languageId.toUpper();
}

QColor CodeBlockContent::backgroundColor() const
{
    return codeBackgroundColor();
}

QColor CodeBlockContent::textColor() const
{
    return codeTextColor();
}

void CodeBlockContent::rebuild()
{
    QString shown = sanitizeForText(m_code);
    // Line breaks are unified before the last one is dropped: "a\r\n" becomes "a\n" and then "a".
    // Only one is dropped, so "a\n\n" keeps a blank line at its end.
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    if (shown.endsWith(QLatin1Char('\n')))
        shown.chop(1);
    m_shownCode = shown;
    m_languageId = normalizeCodeLang(m_language);
    // The fallback goes only to the highlighter; `m_languageId` stays empty, which is how `header`
    // knows to show "CODE".
    const QString highlighterLanguage = m_languageId.isEmpty() ? QStringLiteral("plaintext") : m_languageId;
    m_highlighted = codeHighlighterKnows(highlighterLanguage);
    m_richText = codeToRichText(m_shownCode, highlightCode(m_shownCode, highlighterLanguage));
    emit changed();
}

bool CodeBlockContent::copy()
{
    // Without a clipboard nothing is copied and no notice goes out. The notice is sent only after
    // the write has succeeded.
    if (!m_clipboard)
        return false;
    try {
        m_clipboard->setText(m_shownCode);
    } catch (const std::exception& error) {
        appLog().w(QStringLiteral("[code] copiar para a área de transferência falhou"), error);
        return false;
    }
    emit notice(QStringLiteral("Código copiado"));
    return true;
}
