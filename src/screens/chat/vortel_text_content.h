#pragma once

#include "shared/markup/markup_run.h"

#include <QColor>
#include <QList>
#include <QObject>
#include <QQmlParserStatus>
#include <QQuickItem>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <memory>

class LinkOpener;

/// What `VortelText` draws: a chat text with its markup, mentions and links, as rich text
/// built in C++ from escaped runs. QML shows `richText` and hands every activated anchor to
/// `activate`, which opens the link through the one link opener or reports the tapped
/// mention; a link that cannot be opened comes back as `notice` with the text to show.
/// A text without any markup, mention or link is `plain`: it is drawn from `plainText`,
/// without a rich-text document (which costs far more to lay out, in long lists above all).
///
/// Declared inside the `Text` that draws it, it also gives that Text the pointer: a rich
/// text takes hover events (for its `hoveredLink`) and shows the pointing hand over a link;
/// a plain one takes none, so the window's hover delivery never walks down to it (a chat
/// draws many texts, most of them plain).
class VortelTextContent : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    // The drawn text is worked out when first read after a change (QML sets the inputs one
    // by one while it makes the item); reading it again costs nothing.

    Q_PROPERTY(QString text READ text WRITE setText NOTIFY changed)
    Q_PROPERTY(QVariantMap mentions READ mentions WRITE setMentions NOTIFY changed)
    Q_PROPERTY(bool mentionsTappable READ mentionsTappable WRITE setMentionsTappable NOTIFY changed)
    Q_PROPERTY(bool linkify READ linkify WRITE setLinkify NOTIFY changed)
    Q_PROPERTY(QColor linkColor READ linkColor WRITE setLinkColor NOTIFY changed)
    Q_PROPERTY(QColor mentionColor READ mentionColor WRITE setMentionColor NOTIFY changed)
    Q_PROPERTY(QString richText READ richText NOTIFY changed)
    Q_PROPERTY(bool plain READ plain NOTIFY changed)
    Q_PROPERTY(QString plainText READ plainText NOTIFY changed)
    /// Whether the text drawn holds a line break.
    Q_PROPERTY(bool breaksLines READ breaksLines NOTIFY changed)

public:
    explicit VortelTextContent(QObject* parent = nullptr);
    ~VortelTextContent() override;

    /// Gives the content its link opener (QML-created ones read it from the container).
    void setLinkOpener(std::shared_ptr<LinkOpener> opener) { m_opener = std::move(opener); }

    QString text() const { return m_text; }
    void setText(const QString& text);
    QVariantMap mentions() const { return m_mentions; }
    void setMentions(const QVariantMap& mentions);
    bool mentionsTappable() const { return m_mentionsTappable; }
    void setMentionsTappable(bool tappable);
    bool linkify() const { return m_linkify; }
    void setLinkify(bool linkify);
    QColor linkColor() const { return m_linkColor; }
    void setLinkColor(const QColor& color);
    QColor mentionColor() const { return m_mentionColor; }
    void setMentionColor(const QColor& color);
    QString richText() const { return built().richText; }
    bool plain() const { return built().plain; }
    /// The text drawn, when `plain`; empty otherwise.
    QString plainText() const { return built().plainText; }
    bool breaksLines() const { return built().breaksLines; }

    /// The runs drawn now.
    const QList<MarkupRun>& runs() const { return built().runs; }

    /// Acts on an activated anchor of `richText`: opens a link run's target, reports a
    /// tappable mention run's user name; any other address does nothing.
    Q_INVOKABLE void activate(const QString& anchor);

    void classBegin() override {}
    void componentComplete() override;

signals:
    void changed();
    void mentionTapped(const QString& username);
    void notice(const QString& text);

private slots:
    void pointAt(const QString& link);

private:
    struct Built {
        QList<MarkupRun> runs;
        QString richText;
        bool plain = true;
        QString plainText;
        bool breaksLines = false;
    };
    const Built& built() const;
    void inputWasSet();
    void followPointer() const;

    std::shared_ptr<LinkOpener> m_opener;
    QString m_text;
    QVariantMap m_mentions;
    bool m_mentionsTappable = false;
    bool m_linkify = false;
    QColor m_linkColor;
    QColor m_mentionColor;
    mutable Built m_built;
    mutable bool m_stale = true;
    mutable bool m_read = false;
    mutable bool m_pointerFollowed = false;
};
