/*
 * Prepares one link preview with a picture, adds two recent messages between "ana" and "demo",
 * then goes through all stored messages and attaches a preview to text messages that contain an
 * address. That pass sees what is in the store at that moment, so histories and previews meant to
 * take part must be seeded before it.
 */
#include "support/fake_server/fake_data_demo.h"

#include "support/fake_server/fake_link_preview_endpoints.h"
#include "support/fake_server/fake_server_state.h"

#include <QColor>
#include <QDateTime>
#include <QRegularExpression>
#include <QSize>

namespace {

// The first web address of a text, as the server finds it.
QString demoChatLinksFirstAddress(const QString& text)
{
    static const QRegularExpression address(QStringLiteral(R"re(https?://[^\s<>\[\]()"']+)re"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = address.match(text);
    return match.hasMatch() ? match.captured(0) : QString();
}

} // namespace

void seedDemoChatLinks(FakeServerState& state)
{
    // One string serves as the key, the url field and the message text, which keeps them
    // identical. DemoChatWriter uses the same address in one of its texts.
    const QString release = QStringLiteral("https://kova.example/blog/novidades-da-versao");
    state.linkPreviewImages.insert(QStringLiteral("novidades"),
                                   FakeStoredFile{demoGradientPng(QSize(640, 360), QColor("#20A078"), QColor("#5BC0EB")), "image/png"});
    // The image field holds the key under which the picture was stored just above, not an address.
    state.linkPreviews.insert(release, QJsonObject{{"success", true},
                                                   {"available", 1},
                                                   {"url", release},
                                                   {"site_name", "Blog do Kova"},
                                                   {"title", "Versão nova: prévias de links nas conversas"},
                                                   {"description", "Links enviados nas conversas agora mostram o título, "
                                                                   "a descrição e a imagem da página."},
                                                   {"image", "novidades"}});

    // The last words of the conversation with "ana": a page she shares, and one that
    // "demo" answers with.
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    const auto add = [&state](const QString& sender, const QString& receiver, const QString& text, qint64 ts) {
        const qint64 id = state.messages.nextMessageId++;
        state.messages.messages.append(QJsonObject{{"id", id},
                                                   {"sender", sender},
                                                   {"receiver", receiver},
                                                   {"conversation_id", 0},
                                                   {"msg_type", "text"},
                                                   {"status", sender == QLatin1String("demo") ? "read" : "sent"},
                                                   {"ts", ts},
                                                   {"message", text}});
    };
    // Three and two minutes ago places these after the generated history with "ana", which ends
    // more than four minutes ago.
    add(QStringLiteral("ana"), QStringLiteral("demo"), QStringLiteral("Saiu a versão nova! %1").arg(release), now - 3 * 60'000);
    add(QStringLiteral("demo"), QStringLiteral("ana"),
        QStringLiteral("Boa! As dúvidas mais comuns estão aqui: https://kova.example/ajuda"), now - 2 * 60'000);

    // Every text message with an address carries what the server found for it.
    for (QJsonObject& message : state.messages.messages) {
        // A message that already has a preview is left alone, so repeating the pass does not
        // replace it. Captions and file names are not searched.
        if (message.value("msg_type").toString() != QLatin1String("text") || message.contains("link_preview"))
            continue;
        const QString address = demoChatLinksFirstAddress(message.value("message").toString());
        // The loop variable is a reference, so this changes the stored message itself.
        if (!address.isEmpty())
            message.insert("link_preview", fakeAttachedLinkPreview(state, address));
    }
}
