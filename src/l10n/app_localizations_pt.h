/*
 * Supplies the interface's Portuguese texts, one override per text, to code that asks through the
 * AppLocalizations base. The class adds no fields, and what a method returns depends only on its
 * arguments, so calls need no order or setup. Most methods return a fixed literal; those that take
 * a version, a name or a title join it to fixed pieces, and those that take a count choose between
 * wordings. Texts that read alike in two places still have a getter each, so one can change
 * without the other.
 */
#pragma once

#include "l10n/app_localizations.h"

/// The Portuguese catalogue.
class AppLocalizationsPt final : public AppLocalizations {
    Q_OBJECT
public:
    using AppLocalizations::AppLocalizations;

    // The language alone, with no region, although the wording is Brazilian ("Contatos",
    // "Baixar"). Code that compares this value has to expect "pt", not "pt-BR".
    QString languageCode() const override { return QStringLiteral("pt"); }

    // QStringLiteral lays out the string data at compile time, so a call copies no characters. It
    // accepts only a literal, which is why texts with a variable part are put together from
    // several pieces.
    QString navChats() const override { return QStringLiteral("Conversas"); }
    QString navContacts() const override { return QStringLiteral("Contatos"); }
    QString navProfile() const override { return QStringLiteral("Perfil"); }
    // Accented letters stand directly in the source, so the file has to stay UTF-8; read in
    // another encoding, they would come out garbled.
    QString navCheckForUpdates() const override { return QStringLiteral("Verificar atualizações"); }
    QString noConversationTitle() const override { return QStringLiteral("Nenhuma conversa selecionada"); }
    QString noConversationHint() const override { return QStringLiteral("Escolha uma conversa na lista para começar."); }
    QString updateFailedTitle() const override { return QStringLiteral("Não foi possível atualizar."); }
    QString alreadyUpToDate() const override { return QStringLiteral("Você já está na versão mais recente."); }
    QString updateAvailableTitle(const QString& version) const override
    {
        // Version "1.4.0" gives "Está disponível a versão 1.4.0." The space that ends the first
        // piece is part of the text, and the version goes in unchanged, so it should arrive
        // without a full stop of its own.
        return QStringLiteral("Está disponível a versão ") + version + QStringLiteral(".");
    }
    QString updateAvailableText() const override
    {
        // The compiler joins the two adjacent literals into one string with nothing between them.
        // The space after "em" is therefore what keeps it apart from "seguida"; keep such a space
        // when rewrapping the text.
        return QStringLiteral("O Kova Messenger será fechado para aplicar a nova atualização, e iniciará logo em "
                              "seguida automaticamente");
    }
    QString updateAvailableNotNow() const override { return QStringLiteral("Agora não"); }
    QString updateInstallUnavailableText() const override
    {
        // Joined from two literals as well: the space after "pelo" belongs to the sentence.
        return QStringLiteral("A instalação automática não está disponível neste sistema. Instale a nova versão pelo "
                              "pacote do seu sistema.");
    }
    QString updateAvailableDownload() const override { return QStringLiteral("Baixar e instalar"); }
    // Progress texts end in the single character "…", not in three full stops. A search or
    // comparison has to use the same character to match.
    QString updateDownloading() const override { return QStringLiteral("Baixando atualização…"); }
    QString updateReadyTitle(const QString& version) const override
    {
        // The version sits mid-sentence, so both neighbours carry a space: "1.4.0" gives
        // "Atualização 1.4.0 pronta". An empty version would leave two spaces in a row.
        return QStringLiteral("Atualização ") + version + QStringLiteral(" pronta");
    }
    QString updateReadyText() const override
    {
        return QStringLiteral("O download já foi concluído. O aplicativo fecha durante a instalação e reabre "
                              "atualizado.");
    }
    QString updateReadyNotNow() const override { return QStringLiteral("Agora não"); }
    QString updateReadyInstallNow() const override { return QStringLiteral("Instalar agora"); }
    QString installingTitle() const override { return QStringLiteral("Instalando, aguarde…"); }
    QString installingText() const override
    {
        return QStringLiteral("O Kova Messenger será reiniciado automaticamente ao terminar.");
    }

    // The composer.
    QString composerHint() const override { return QStringLiteral("Mensagem"); }
    QString composerSend() const override { return QStringLiteral("Enviar"); }
    QString composerAttach() const override { return QStringLiteral("Anexar"); }
    QString composerRecordAudio() const override { return QStringLiteral("Gravar áudio"); }
    QString composerCancelReply() const override { return QStringLiteral("Cancelar resposta"); }
    QString composerDismissLinkPreview() const override { return QStringLiteral("Descartar prévia do link"); }
    QString composerCancelRecording() const override { return QStringLiteral("Cancelar gravação"); }
    QString composerSendAudio() const override { return QStringLiteral("Enviar áudio"); }
    // Contacts, friend requests and adding a contact.
    QString contactsTitle() const override { return QStringLiteral("Contatos"); }
    QString contactsSearchHint() const override { return QStringLiteral("Buscar contatos…"); }
    QString contactsTabAccepted() const override { return QStringLiteral("Aceitos"); }
    QString contactsTabPending() const override { return QStringLiteral("Pendentes"); }
    QString contactsEmptyTitle() const override { return QStringLiteral("Sem contatos por aqui"); }
    QString contactsEmptySubtitle() const override
    {
        // The escaped quotes are part of the displayed text, which shows "+" in quotation marks.
        // The sentence names the button by that sign, so it has to follow if the button's label
        // changes.
        return QStringLiteral("Toque no botão \"+\" para enviar seu primeiro pedido de contato.");
    }
    QString contactsPendingEmptyTitle() const override { return QStringLiteral("Nenhum pedido pendente"); }
    QString contactsPendingEmptySubtitle() const override
    {
        return QStringLiteral("Convites que você recebeu ou enviou e ainda não foram respondidos aparecem aqui.");
    }
    // Feminine plural, like "Enviadas" below: both agree with "Solicitações" in
    // friendRequestsTitle. Putting the masculine "pedidos" in that title would call for
    // "Recebidos" and "Enviados".
    QString contactsReceived() const override { return QStringLiteral("Recebidas"); }
    QString contactsSent() const override { return QStringLiteral("Enviadas"); }
    QString contactsAwaitingAnswer() const override { return QStringLiteral("Aguardando resposta"); }
    QString contactsWantsToAddYou() const override { return QStringLiteral("Quer adicionar você como contato"); }
    QString contactsAccept() const override { return QStringLiteral("Aceitar"); }
    QString contactsDecline() const override { return QStringLiteral("Recusar"); }
    QString contactsAcceptDone() const override { return QStringLiteral("Contato adicionado."); }
    QString contactsDeclineDone() const override { return QStringLiteral("Pedido recusado."); }
    QString contactsTryAgain() const override { return QStringLiteral("Tentar de novo"); }
    QString contactsPendingChip() const override { return QStringLiteral("Pendente"); }
    // The request texts use "solicitação", "pedido" and "convite" for related things, so a change
    // of term has to be carried through the contacts, friendRequests and addContact groups.
    QString friendRequestsTitle() const override { return QStringLiteral("Solicitações de amizades"); }
    QString friendRequestsNewInvite() const override { return QStringLiteral("Enviar novo convite"); }
    QString friendRequestsReceivedEmptyTitle() const override { return QStringLiteral("Nenhum pedido recebido"); }
    QString friendRequestsReceivedEmptySubtitle() const override
    {
        return QStringLiteral("Quando alguém quiser adicionar você, aparece aqui.");
    }
    QString friendRequestsSentEmptyTitle() const override { return QStringLiteral("Nenhum convite enviado"); }
    QString friendRequestsSentEmptySubtitle() const override
    {
        return QStringLiteral("Convites que você enviou e ainda não foram aceitos aparecem aqui.");
    }
    QString addContactTitle() const override { return QStringLiteral("Adicionar contato"); }
    QString addContactUsernameLabel() const override { return QStringLiteral("Nome de usuário"); }
    QString addContactUsernameNote() const override
    {
        // The range 2 to 10 is plain text here and appears again in addContactUsernameInvalid.
        // Nothing in this class checks a name, so a new limit means editing both sentences by
        // hand.
        return QStringLiteral("Apenas letras minúsculas e números (2–10).");
    }
    QString addContactMessageLabel() const override { return QStringLiteral("Mensagem (opcional)"); }
    QString addContactMessageHint() const override { return QStringLiteral("Diga olá para a pessoa."); }
    QString addContactSend() const override { return QStringLiteral("Enviar pedido"); }
    QString addContactSending() const override { return QStringLiteral("Enviando…"); }
    QString addContactUsernameRequired() const override { return QStringLiteral("Informe um nome de usuário."); }
    QString addContactUsernameInvalid() const override
    {
        // States the same rule as addContactUsernameNote, worded as an instruction; the numbers
        // and the permitted characters have to match in both.
        return QStringLiteral("Use 2 a 10 caracteres: letras minúsculas e números.");
    }
    QString addContactMessageTooLong() const override
    {
        // The 500 is fixed in the sentence and not passed in, so it does not follow a limit
        // changed elsewhere.
        return QStringLiteral("A mensagem pode ter no máximo 500 caracteres.");
    }
    QString addContactSentTo(const QString& username) const override
    {
        // Username "ana" gives "Pedido enviado para ana." The name is joined with + and not
        // through arg(), so a "%" in it stays ordinary text.
        return QStringLiteral("Pedido enviado para ") + username + QStringLiteral(".");
    }
    QString audioPause() const override { return QStringLiteral("Pausar"); }
    QString audioResume() const override { return QStringLiteral("Continuar"); }
    QString audioClose() const override { return QStringLiteral("Fechar"); }
    QString voiceOwnLabel() const override { return QStringLiteral("Você"); }
    // "p/" is the usual Portuguese short form of "para" and keeps this label brief; the other
    // texts here write the word out.
    QString voiceLoadFailed() const override { return QStringLiteral("Erro ao carregar — toque p/ tentar"); }
    QString voiceAwaitingConnection() const override { return QStringLiteral("Aguardando ligação"); }
    QString voiceSending() const override { return QStringLiteral("Enviando…"); }
    QString voiceTapToDownload() const override { return QStringLiteral("Toque para baixar"); }
    QString voiceAudio() const override { return QStringLiteral("Áudio"); }
    QString voicePlay() const override { return QStringLiteral("Reproduzir áudio"); }
    QString voiceSpeed() const override { return QStringLiteral("Velocidade"); }
    // Calls.
    QString callIncomingVideo() const override { return QStringLiteral("Videochamada"); }
    QString callIncomingVoice() const override { return QStringLiteral("Chamada de voz"); }
    QString callDecline() const override { return QStringLiteral("Recusar"); }
    QString callMessage() const override { return QStringLiteral("Mensagem"); }
    QString callAnswer() const override { return QStringLiteral("Atender"); }
    // The wording for when no name is given; callReplySheetTitleTo builds the same phrase with
    // one. Edit the two together so that they keep the same opening.
    QString callReplySheetTitle() const override { return QStringLiteral("Recusar e responder"); }
    QString callWriteOwnMessage() const override { return QStringLiteral("Escrever minha mensagem…"); }
    QString callVoiceLabel() const override { return QStringLiteral("Voz"); }
    QString callMuted() const override { return QStringLiteral("Mudo"); }
    QString callMicrophone() const override { return QStringLiteral("Microfone"); }
    // "Parar" and "Gravar" are the two labels of one action, and callRecordingBadge gives its
    // running state as "Gravando…"; the three should keep to the same verb.
    QString callStopRecording() const override { return QStringLiteral("Parar"); }
    QString callRecord() const override { return QStringLiteral("Gravar"); }
    QString callAdd() const override { return QStringLiteral("Adicionar"); }
    QString callEnd() const override { return QStringLiteral("Encerrar"); }
    QString callSpeaker() const override { return QStringLiteral("Viva-voz"); }
    QString callCameraOff() const override { return QStringLiteral("Câmera off"); }
    QString callCamera() const override { return QStringLiteral("Câmera"); }
    QString callSwitchCamera() const override { return QStringLiteral("Inverter"); }
    QString callInviteTitle() const override { return QStringLiteral("Adicionar à chamada"); }
    QString callInviteNobody() const override { return QStringLiteral("Nenhum contato disponível para adicionar."); }
    QString callRecordingBadge() const override { return QStringLiteral("Gravando…"); }
    QString callYou() const override { return QStringLiteral("Você"); }
    QString callsTitle() const override { return QStringLiteral("Ligações"); }
    // The adjectives are feminine plural because they describe "Ligações" in callsTitle; replacing
    // that noun with a masculine one would mean changing all three.
    QString callsSubtitle() const override { return QStringLiteral("Recebidas, efetuadas e perdidas"); }
    QString callsSearchHint() const override { return QStringLiteral("Pesquisar nome ou número"); }
    QString callsLoadFailed() const override { return QStringLiteral("Falha ao carregar histórico."); }
    QString callsNoneFound() const override { return QStringLiteral("Nenhuma ligação encontrada"); }
    QString callsNoneFoundHint() const override { return QStringLiteral("Tente outro termo de busca."); }
    QString callsEmptyTitle() const override { return QStringLiteral("Sem ligações ainda"); }
    QString callsEmptyHint() const override { return QStringLiteral("O histórico de chamadas aparecerá aqui quando você fizer ou receber uma ligação."); }
    QString callsTryAgain() const override { return QStringLiteral("Tentar novamente"); }
    // The name closes the text with no full stop after it: "Ana" gives "Responder a Ana". An empty
    // name would leave a trailing space.
    QString callRespondTo(const QString& name) const override { return QStringLiteral("Responder a ") + name; }
    QString callReplySheetTitleTo(const QString& name) const override { return QStringLiteral("Recusar e responder a ") + name; }
    // The chat screen.
    QString chatBack() const override { return QStringLiteral("Voltar"); }
    QString chatVoiceCall() const override { return QStringLiteral("Chamada de voz"); }
    QString chatVideoCall() const override { return QStringLiteral("Videochamada"); }
    QString chatSelectionCancel() const override { return QStringLiteral("Cancelar"); }
    QString chatForward() const override { return QStringLiteral("Encaminhar"); }
    QString chatHistoryLoadFailed() const override { return QStringLiteral("Não foi possível carregar as mensagens."); }
    QString chatHistoryRetry() const override { return QStringLiteral("Tentar de novo"); }
    QString chatEmptyTitle() const override { return QStringLiteral("Sem mensagens ainda"); }
    QString chatEmptySubtitle() const override { return QStringLiteral("Diga oi para começar a conversa."); }
    QString chatInviteNotNow() const override { return QStringLiteral("Agora não"); }
    QString chatInviteSend() const override { return QStringLiteral("Enviar convite"); }
    QString chatInviteSent() const override { return QStringLiteral("Convite enviado."); }
    QString chatSelectionTitle(int count) const override
    {
        // Zero and negative counts are tested first and give the bare prompt "Selecionar". A count
        // of 1 gives "1 selecionada", and 3 gives "3 selecionadas". The feminine ending agrees
        // with "mensagens". As %1 does not group digits, 1200 shows as "1200".
        return count <= 0 ? QStringLiteral("Selecionar") : count == 1 ? QStringLiteral("1 selecionada") : QStringLiteral("%1 selecionadas").arg(count);
    }
    QString chatUnreadDivider(int count) const override
    {
        // Only 1 takes the singular: 5 gives "5 mensagens não lidas". Zero has no wording of its
        // own and would read "0 mensagens não lidas", so a caller that wants no divider at zero
        // has to decide that itself.
        return count == 1 ? QStringLiteral("1 mensagem não lida") : QStringLiteral("%1 mensagens não lidas").arg(count);
    }
    QString chatQuoteOrigin(const QString& title) const override
    {
        // Starts in lower case, so it reads as a continuation and not as a sentence: title
        // "Família" gives "em Família".
        return QStringLiteral("em ") + title;
    }
    QString chatInviteText(const QString& username) const override
    {
        // The username opens the sentence exactly as given, with no capital added, and the literal
        // begins with the space that separates them: "ana" gives "ana ainda não está nos seus
        // contatos. Enviar um convite?"
        return username + QStringLiteral(" ainda não está nos seus contatos. Enviar um convite?");
    }
};
