#pragma once

#include <QColor>
#include <QObject>
#include <QQmlParserStatus>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>

class Clipboard;

/// What `CodeBlock` draws: the shown code (sanitised, line breaks as "\n", one final line
/// break dropped), the language id and its header ("CODE" when none), and the code
/// highlighted as rich text in the always-dark code palette (plain when the highlighter
/// does not know the language). `copy` puts the shown code on the clipboard and answers
/// with `notice`("Código copiado").
class CodeBlockContent : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)

    Q_PROPERTY(QString code READ code WRITE setCode NOTIFY changed)
    Q_PROPERTY(QString language READ language WRITE setLanguage NOTIFY changed)
    Q_PROPERTY(QString shownCode READ shownCode NOTIFY changed)
    Q_PROPERTY(QString languageId READ languageId NOTIFY changed)
    Q_PROPERTY(QString header READ header NOTIFY changed)
    Q_PROPERTY(bool highlighted READ highlighted NOTIFY changed)
    Q_PROPERTY(QString richText READ richText NOTIFY changed)
    Q_PROPERTY(QColor backgroundColor READ backgroundColor CONSTANT)
    Q_PROPERTY(QColor textColor READ textColor CONSTANT)

public:
    explicit CodeBlockContent(QObject* parent = nullptr);
    ~CodeBlockContent() override;

    /// Gives the block its clipboard (QML-created ones read it from the container).
    void setClipboard(std::shared_ptr<Clipboard> clipboard) { m_clipboard = std::move(clipboard); }

    QString code() const { return m_code; }
    void setCode(const QString& code);
    QString language() const { return m_language; }
    void setLanguage(const QString& language);
    QString shownCode() const { return m_shownCode; }
    QString languageId() const { return m_languageId; }
    QString header() const;
    bool highlighted() const { return m_highlighted; }
    QString richText() const { return m_richText; }
    QColor backgroundColor() const;
    QColor textColor() const;

    /// Puts the shown code on the clipboard; true when it is there.
    Q_INVOKABLE bool copy();

    void classBegin() override {}
    void componentComplete() override;

signals:
    void changed();
    void notice(const QString& text);

private:
    void rebuild();

    std::shared_ptr<Clipboard> m_clipboard;
    QString m_code;
    QString m_language;
    QString m_shownCode;
    QString m_languageId;
    bool m_highlighted = false;
    QString m_richText;
};
