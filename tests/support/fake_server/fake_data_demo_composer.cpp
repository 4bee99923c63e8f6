/*
 * Registers three fixed link previews in the state, each with a title, site name and description
 * but no image. Entries are keyed by the full address, so a lookup has to use exactly the same
 * string.
 */
#include "support/fake_server/fake_data_demo.h"

#include "support/fake_server/fake_server_state.h"

void seedDemoLinkPreviews(FakeServerState& state)
{
    // The address is written both as the key and as the url field, so the two cannot differ.
    // Registering an address again replaces its earlier entry.
    const auto page = [&state](const QString& url, const QString& site, const QString& title, const QString& description) {
        state.linkPreviews.insert(url, QJsonObject{{"success", true},
                                                   {"available", 1},
                                                   {"url", url},
                                                   {"site_name", site},
                                                   {"title", title},
                                                   {"description", description}});
    };
    // This address also appears in the messages written by seedDemoChatLinks and
    // seedDemoFavourites.
    page(QStringLiteral("https://kova.example/ajuda"), QStringLiteral("Kova"), QStringLiteral("Central de ajuda do Kova"),
         QStringLiteral("Perguntas frequentes sobre conversas, grupos, chamadas e privacidade."));
    page(QStringLiteral("https://kova.example/blog/novidades"), QStringLiteral("Blog do Kova"),
         QStringLiteral("Novidades: respostas, menções e prévias de links"),
         QStringLiteral("O que mudou no envio de mensagens nesta versão."));
    page(QStringLiteral("https://pt.wikipedia.org/wiki/Mensageiro"), QStringLiteral("Wikipédia"),
         QStringLiteral("Mensageiro instantâneo"),
         QStringLiteral("Um mensageiro instantâneo é um programa que permite o envio e o recebimento de mensagens de texto em "
                        "tempo real."));
}
