// The composer in its states: empty, with text, replying, with the mention list open and
// with a link preview.

#include "shot_registry.h"

#include "core/time/clock_provider.h"
#include "screens/chat/controller/chat_controller_provider.h"
#include "features/link_preview/data/link_preview_providers.h"
#include "support/harness/qml_harness.h"
#include "support/platform/fake_clock.h"

#include <QTimer>

namespace {

// Prepares five chat controllers, under ids 1 to 5, whose drafts and reply put the composer in its
// different states. A real timer drives the fake clock that the container hands out, and the
// returned object owns both. This link is used in the fifth draft, as the key of the preview
// provider and as the preview's own address, so the three must stay the same text.
const QString kComposerGalleryLink = QStringLiteral("https://kova.example/blog/novidades-da-versao");

// Keeps the gallery's clock running (fast) while it is shown, so the preview strip settles.
struct ComposerGalleryTime {
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    QTimer ticks;
};

std::shared_ptr<ChatController> composerGalleryController(ProviderContainer& container, qint64 id)
{
    // The services are left at their defaults, as these shots need just the draft and the reply.
    auto controller = std::make_shared<ChatController>(id, std::nullopt, ChatController::Services{});
    container.overrideWithValue(chatControllerProvider(id), controller);
    return controller;
}

std::shared_ptr<void> prepareComposerGallery(QmlHarness& harness)
{
    ProviderContainer& container = harness.container;
    auto time = std::make_shared<ComposerGalleryTime>();
    container.overrideWithValue<Clock>(clockProvider, time->clock);
    // The lambda holds the clock, not the struct: holding the struct would make the timer's
    // connection keep its own owner alive, and the ticks would never end.
    QObject::connect(&time->ticks, &QTimer::timeout, [clock = time->clock] { clock->advance(std::chrono::milliseconds(250)); });
    // Each 20 ms tick moves the clock 250 ms, about 12.5 times real speed: a one-second wait
    // passes in 4 ticks, or 80 ms.
    time->ticks.start(20);

    composerGalleryController(container, 1);
    composerGalleryController(container, 2)->updateDraft(QStringLiteral("Olá! Segue o resumo da reunião de hoje."));

    auto replying = composerGalleryController(container, 3);
    Message quoted;
    quoted.id = 31;
    quoted.conversationId = 3;
    quoted.sender = QStringLiteral("ana");
    quoted.body = QStringLiteral("Podemos marcar a revisão para amanhã às 10h?");
    replying->setReplyTo(quoted);
    replying->updateDraft(QStringLiteral("Combinado"));

    // The draft ends right after the "@", so the mention query is still empty.
    composerGalleryController(container, 4)->updateDraft(QStringLiteral("Pessoal, @"));
    composerGalleryController(container, 5)->updateDraft(QStringLiteral("Vejam isto: ") + kComposerGalleryLink);

    LinkPreview preview;
    preview.url = kComposerGalleryLink;
    preview.siteName = QStringLiteral("Blog do Kova");
    preview.title = QStringLiteral("Novidades da versão: respostas, menções e prévias de links");
    preview.description = QStringLiteral(
        "Tudo o que mudou no envio de mensagens: o campo cresce até seis linhas, Enter envia e Shift+Enter quebra a linha.");
    // The preview is captured by copy because the factory can run after this function has
    // returned. Its value is set before it is handed out, so the strip starts with data instead of
    // a loading state.
    container.overrideWithFactory(linkPreviewProvider(kComposerGalleryLink), [preview](Ref&) {
        auto value = std::make_shared<AsyncValue<std::optional<LinkPreview>>>();
        value->setValue(preview);
        return value;
    });
    return time;
}

const PreparedGalleryRegistrar composerGallery({QStringLiteral("ComposerGallery"), prepareComposerGallery});

} // namespace
