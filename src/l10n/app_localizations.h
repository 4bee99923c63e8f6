/*
 * Declares the set of user texts that QML reads through one singleton, with a subclass per
 * language supplying the words. When QML first needs the singleton, the engine calls create(),
 * which returns the catalogue left by attachTo() or has forLocale() build one. Texts without an
 * argument reach QML as constant properties, and texts that take one as invokable methods. All of
 * them are pure virtual, so a catalogue that lacks one cannot be built. The class holds no data of
 * its own: the choice of language is the choice of the subclass object, made once per engine.
 */
#pragma once

#include <QLocale>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>

// Only pointers to the two engine classes appear in this header, so forward declarations are
// enough; the .cpp includes the full classes because it calls their members.
class QQmlEngine;
class QJSEngine;

/// The texts of the client that follow the system language, English or Portuguese.
/// (Most user texts are Portuguese only and live in the views.)
///
/// QML reads the singleton `AppLocalizations` of the module `Kova`:
///
///   import Kova
///   Label { text: AppLocalizations.navChats }
///   Label { text: AppLocalizations.updateAvailableTitle(version) }
///   if (AppLocalizations.languageCode === "pt") ...
class AppLocalizations : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    Q_PROPERTY(QString languageCode READ languageCode CONSTANT)
    Q_PROPERTY(QString navChats READ navChats CONSTANT)
    Q_PROPERTY(QString navContacts READ navContacts CONSTANT)
    Q_PROPERTY(QString navProfile READ navProfile CONSTANT)
    Q_PROPERTY(QString navCheckForUpdates READ navCheckForUpdates CONSTANT)
    Q_PROPERTY(QString noConversationTitle READ noConversationTitle CONSTANT)
    Q_PROPERTY(QString noConversationHint READ noConversationHint CONSTANT)
    Q_PROPERTY(QString updateFailedTitle READ updateFailedTitle CONSTANT)
    Q_PROPERTY(QString alreadyUpToDate READ alreadyUpToDate CONSTANT)
    Q_PROPERTY(QString updateAvailableText READ updateAvailableText CONSTANT)
    Q_PROPERTY(QString updateAvailableNotNow READ updateAvailableNotNow CONSTANT)
    Q_PROPERTY(QString updateInstallUnavailableText READ updateInstallUnavailableText CONSTANT)
    Q_PROPERTY(QString updateAvailableDownload READ updateAvailableDownload CONSTANT)
    Q_PROPERTY(QString updateDownloading READ updateDownloading CONSTANT)
    Q_PROPERTY(QString updateReadyText READ updateReadyText CONSTANT)
    Q_PROPERTY(QString updateReadyNotNow READ updateReadyNotNow CONSTANT)
    Q_PROPERTY(QString updateReadyInstallNow READ updateReadyInstallNow CONSTANT)
    Q_PROPERTY(QString installingTitle READ installingTitle CONSTANT)
    Q_PROPERTY(QString installingText READ installingText CONSTANT)
    // The composer.
    Q_PROPERTY(QString composerHint READ composerHint CONSTANT)
    Q_PROPERTY(QString composerSend READ composerSend CONSTANT)
    Q_PROPERTY(QString composerAttach READ composerAttach CONSTANT)
    Q_PROPERTY(QString composerRecordAudio READ composerRecordAudio CONSTANT)
    Q_PROPERTY(QString composerCancelReply READ composerCancelReply CONSTANT)
    Q_PROPERTY(QString composerDismissLinkPreview READ composerDismissLinkPreview CONSTANT)
    Q_PROPERTY(QString composerCancelRecording READ composerCancelRecording CONSTANT)
    Q_PROPERTY(QString composerSendAudio READ composerSendAudio CONSTANT)
    // Contacts, friend requests and adding a contact.
    Q_PROPERTY(QString contactsTitle READ contactsTitle CONSTANT)
    Q_PROPERTY(QString contactsSearchHint READ contactsSearchHint CONSTANT)
    Q_PROPERTY(QString contactsTabAccepted READ contactsTabAccepted CONSTANT)
    Q_PROPERTY(QString contactsTabPending READ contactsTabPending CONSTANT)
    Q_PROPERTY(QString contactsEmptyTitle READ contactsEmptyTitle CONSTANT)
    Q_PROPERTY(QString contactsEmptySubtitle READ contactsEmptySubtitle CONSTANT)
    Q_PROPERTY(QString contactsPendingEmptyTitle READ contactsPendingEmptyTitle CONSTANT)
    Q_PROPERTY(QString contactsPendingEmptySubtitle READ contactsPendingEmptySubtitle CONSTANT)
    Q_PROPERTY(QString contactsReceived READ contactsReceived CONSTANT)
    Q_PROPERTY(QString contactsSent READ contactsSent CONSTANT)
    Q_PROPERTY(QString contactsAwaitingAnswer READ contactsAwaitingAnswer CONSTANT)
    Q_PROPERTY(QString contactsWantsToAddYou READ contactsWantsToAddYou CONSTANT)
    Q_PROPERTY(QString contactsAccept READ contactsAccept CONSTANT)
    Q_PROPERTY(QString contactsDecline READ contactsDecline CONSTANT)
    Q_PROPERTY(QString contactsAcceptDone READ contactsAcceptDone CONSTANT)
    Q_PROPERTY(QString contactsDeclineDone READ contactsDeclineDone CONSTANT)
    Q_PROPERTY(QString contactsTryAgain READ contactsTryAgain CONSTANT)
    Q_PROPERTY(QString contactsPendingChip READ contactsPendingChip CONSTANT)
    Q_PROPERTY(QString friendRequestsTitle READ friendRequestsTitle CONSTANT)
    Q_PROPERTY(QString friendRequestsNewInvite READ friendRequestsNewInvite CONSTANT)
    Q_PROPERTY(QString friendRequestsReceivedEmptyTitle READ friendRequestsReceivedEmptyTitle CONSTANT)
    Q_PROPERTY(QString friendRequestsReceivedEmptySubtitle READ friendRequestsReceivedEmptySubtitle CONSTANT)
    Q_PROPERTY(QString friendRequestsSentEmptyTitle READ friendRequestsSentEmptyTitle CONSTANT)
    Q_PROPERTY(QString friendRequestsSentEmptySubtitle READ friendRequestsSentEmptySubtitle CONSTANT)
    Q_PROPERTY(QString addContactTitle READ addContactTitle CONSTANT)
    Q_PROPERTY(QString addContactUsernameLabel READ addContactUsernameLabel CONSTANT)
    Q_PROPERTY(QString addContactUsernameNote READ addContactUsernameNote CONSTANT)
    Q_PROPERTY(QString addContactMessageLabel READ addContactMessageLabel CONSTANT)
    Q_PROPERTY(QString addContactMessageHint READ addContactMessageHint CONSTANT)
    Q_PROPERTY(QString addContactSend READ addContactSend CONSTANT)
    Q_PROPERTY(QString addContactSending READ addContactSending CONSTANT)
    Q_PROPERTY(QString addContactUsernameRequired READ addContactUsernameRequired CONSTANT)
    Q_PROPERTY(QString addContactUsernameInvalid READ addContactUsernameInvalid CONSTANT)
    Q_PROPERTY(QString addContactMessageTooLong READ addContactMessageTooLong CONSTANT)
    Q_PROPERTY(QString audioPause READ audioPause CONSTANT)
    Q_PROPERTY(QString audioResume READ audioResume CONSTANT)
    Q_PROPERTY(QString audioClose READ audioClose CONSTANT)
    Q_PROPERTY(QString voiceOwnLabel READ voiceOwnLabel CONSTANT)
    Q_PROPERTY(QString voiceLoadFailed READ voiceLoadFailed CONSTANT)
    Q_PROPERTY(QString voiceAwaitingConnection READ voiceAwaitingConnection CONSTANT)
    Q_PROPERTY(QString voiceSending READ voiceSending CONSTANT)
    Q_PROPERTY(QString voiceTapToDownload READ voiceTapToDownload CONSTANT)
    Q_PROPERTY(QString voiceAudio READ voiceAudio CONSTANT)
    Q_PROPERTY(QString voicePlay READ voicePlay CONSTANT)
    Q_PROPERTY(QString voiceSpeed READ voiceSpeed CONSTANT)
    // Calls.
    Q_PROPERTY(QString callIncomingVideo READ callIncomingVideo CONSTANT)
    Q_PROPERTY(QString callIncomingVoice READ callIncomingVoice CONSTANT)
    Q_PROPERTY(QString callDecline READ callDecline CONSTANT)
    Q_PROPERTY(QString callMessage READ callMessage CONSTANT)
    Q_PROPERTY(QString callAnswer READ callAnswer CONSTANT)
    Q_PROPERTY(QString callReplySheetTitle READ callReplySheetTitle CONSTANT)
    Q_PROPERTY(QString callWriteOwnMessage READ callWriteOwnMessage CONSTANT)
    Q_PROPERTY(QString callVoiceLabel READ callVoiceLabel CONSTANT)
    Q_PROPERTY(QString callMuted READ callMuted CONSTANT)
    Q_PROPERTY(QString callMicrophone READ callMicrophone CONSTANT)
    Q_PROPERTY(QString callStopRecording READ callStopRecording CONSTANT)
    Q_PROPERTY(QString callRecord READ callRecord CONSTANT)
    Q_PROPERTY(QString callAdd READ callAdd CONSTANT)
    Q_PROPERTY(QString callEnd READ callEnd CONSTANT)
    Q_PROPERTY(QString callSpeaker READ callSpeaker CONSTANT)
    Q_PROPERTY(QString callCameraOff READ callCameraOff CONSTANT)
    Q_PROPERTY(QString callCamera READ callCamera CONSTANT)
    Q_PROPERTY(QString callSwitchCamera READ callSwitchCamera CONSTANT)
    Q_PROPERTY(QString callInviteTitle READ callInviteTitle CONSTANT)
    Q_PROPERTY(QString callInviteNobody READ callInviteNobody CONSTANT)
    Q_PROPERTY(QString callRecordingBadge READ callRecordingBadge CONSTANT)
    Q_PROPERTY(QString callYou READ callYou CONSTANT)
    Q_PROPERTY(QString callsTitle READ callsTitle CONSTANT)
    Q_PROPERTY(QString callsSubtitle READ callsSubtitle CONSTANT)
    Q_PROPERTY(QString callsSearchHint READ callsSearchHint CONSTANT)
    Q_PROPERTY(QString callsLoadFailed READ callsLoadFailed CONSTANT)
    Q_PROPERTY(QString callsNoneFound READ callsNoneFound CONSTANT)
    Q_PROPERTY(QString callsNoneFoundHint READ callsNoneFoundHint CONSTANT)
    Q_PROPERTY(QString callsEmptyTitle READ callsEmptyTitle CONSTANT)
    Q_PROPERTY(QString callsEmptyHint READ callsEmptyHint CONSTANT)
    Q_PROPERTY(QString callsTryAgain READ callsTryAgain CONSTANT)
    // The chat screen.
    Q_PROPERTY(QString chatBack READ chatBack CONSTANT)
    Q_PROPERTY(QString chatVoiceCall READ chatVoiceCall CONSTANT)
    Q_PROPERTY(QString chatVideoCall READ chatVideoCall CONSTANT)
    Q_PROPERTY(QString chatSelectionCancel READ chatSelectionCancel CONSTANT)
    Q_PROPERTY(QString chatForward READ chatForward CONSTANT)
    Q_PROPERTY(QString chatHistoryLoadFailed READ chatHistoryLoadFailed CONSTANT)
    Q_PROPERTY(QString chatHistoryRetry READ chatHistoryRetry CONSTANT)
    Q_PROPERTY(QString chatEmptyTitle READ chatEmptyTitle CONSTANT)
    Q_PROPERTY(QString chatEmptySubtitle READ chatEmptySubtitle CONSTANT)
    Q_PROPERTY(QString chatInviteNotNow READ chatInviteNotNow CONSTANT)
    Q_PROPERTY(QString chatInviteSend READ chatInviteSend CONSTANT)
    Q_PROPERTY(QString chatInviteSent READ chatInviteSent CONSTANT)

public:
    using QObject::QObject;

    /// "en" or "pt".
    virtual QString languageCode() const = 0;

    // A new text without arguments needs a Q_PROPERTY above, a pure virtual here and an override
    // in both catalogues. Without the property QML reads undefined, since a plain virtual is not
    // visible to it; without an override the delegate's load() no longer compiles, because the
    // catalogue stays abstract.
    virtual QString navChats() const = 0;
    // The properties are CONSTANT and have no change signal, so a QML binding is not evaluated
    // again if a result changes. A getter must therefore give the same text for the whole life of
    // the object, and another language needs another catalogue object, attached before QML loads.
    virtual QString navContacts() const = 0;
    virtual QString navProfile() const = 0;
    virtual QString navCheckForUpdates() const = 0;
    virtual QString noConversationTitle() const = 0;
    virtual QString noConversationHint() const = 0;
    virtual QString updateFailedTitle() const = 0;
    virtual QString alreadyUpToDate() const = 0;
    // Q_INVOKABLE here is enough for both languages: QML finds the method in the base's
    // meta-object and the virtual call picks the override, so the overrides need not repeat the
    // macro. A property could not take the version. With "2.1.0" English gives "Version 2.1.0 is
    // available."
    Q_INVOKABLE virtual QString updateAvailableTitle(const QString& version) const = 0;
    // Says what accepting the update leads to, so its claim that the application closes and starts
    // again must stay true of the installation. Where the system cannot install the update itself,
    // updateInstallUnavailableText() takes its place.
    virtual QString updateAvailableText() const = 0;
    virtual QString updateAvailableNotNow() const = 0;
    /// The offer where this system cannot install the update itself.
    virtual QString updateInstallUnavailableText() const = 0;
    virtual QString updateAvailableDownload() const = 0;
    virtual QString updateDownloading() const = 0;
    // Pass the bare version: the catalogue adds the word before it, so "2.1.0" becomes "Update
    // 2.1.0 ready" and "Update 2.1.0" would repeat the word. The whole sentence is built by the
    // catalogue, not joined in QML, because languages can place the version differently.
    Q_INVOKABLE virtual QString updateReadyTitle(const QString& version) const = 0;
    virtual QString updateReadyText() const = 0;
    virtual QString updateReadyNotNow() const = 0;
    virtual QString updateReadyInstallNow() const = 0;
    virtual QString installingTitle() const = 0;
    virtual QString installingText() const = 0;
    // The composer.
    virtual QString composerHint() const = 0;
    virtual QString composerSend() const = 0;
    virtual QString composerAttach() const = 0;
    virtual QString composerRecordAudio() const = 0;
    virtual QString composerCancelReply() const = 0;
    virtual QString composerDismissLinkPreview() const = 0;
    virtual QString composerCancelRecording() const = 0;
    virtual QString composerSendAudio() const = 0;
    // Contacts, friend requests and adding a contact.
    virtual QString contactsTitle() const = 0;
    virtual QString contactsSearchHint() const = 0;
    virtual QString contactsTabAccepted() const = 0;
    virtual QString contactsTabPending() const = 0;
    // There are two pairs for an empty list: this one for no contacts and the contactsPendingEmpty
    // pair for no open requests. Title and subtitle belong together; in English this subtitle
    // explains how to send a first request, which would not fit under the pending title.
    virtual QString contactsEmptyTitle() const = 0;
    virtual QString contactsEmptySubtitle() const = 0;
    virtual QString contactsPendingEmptyTitle() const = 0;
    virtual QString contactsPendingEmptySubtitle() const = 0;
    virtual QString contactsReceived() const = 0;
    virtual QString contactsSent() const = 0;
    // Describes a request from the sender's side, while contactsWantsToAddYou() describes one from
    // the receiver's side. Swapping the two would tell users to expect an answer they themselves
    // have to give.
    virtual QString contactsAwaitingAnswer() const = 0;
    virtual QString contactsWantsToAddYou() const = 0;
    virtual QString contactsAccept() const = 0;
    virtual QString contactsDecline() const = 0;
    // States a finished result ("Contact added."), unlike the button label contactsAccept(). It
    // should appear only after the operation has succeeded, as the wording leaves no room for
    // failure; contactsDeclineDone() follows the same rule.
    virtual QString contactsAcceptDone() const = 0;
    virtual QString contactsDeclineDone() const = 0;
    virtual QString contactsTryAgain() const = 0;
    // English has "Pending" both here and in contactsTabPending(), but they are separate texts, so
    // a language with number or gender endings can give the tab and the chip different forms.
    virtual QString contactsPendingChip() const = 0;
    virtual QString friendRequestsTitle() const = 0;
    virtual QString friendRequestsNewInvite() const = 0;
    // Received and sent requests have an empty pair each, unlike contactsPendingEmptyTitle() and
    // its subtitle, which cover both directions at once. Using that general pair in a one-sided
    // list would mislead someone who still has requests in the other direction.
    virtual QString friendRequestsReceivedEmptyTitle() const = 0;
    virtual QString friendRequestsReceivedEmptySubtitle() const = 0;
    virtual QString friendRequestsSentEmptyTitle() const = 0;
    virtual QString friendRequestsSentEmptySubtitle() const = 0;
    virtual QString addContactTitle() const = 0;
    virtual QString addContactUsernameLabel() const = 0;
    // States the user name rule before any mistake is made, and addContactUsernameInvalid() states
    // it again as an error. The English catalogue writes the limits into both texts, so a changed
    // rule means editing both; nothing here checks a name.
    virtual QString addContactUsernameNote() const = 0;
    virtual QString addContactMessageLabel() const = 0;
    virtual QString addContactMessageHint() const = 0;
    virtual QString addContactSend() const = 0;
    virtual QString addContactSending() const = 0;
    // Three separate complaints let the form name the exact problem: no user name, a user name
    // that breaks the rule, and a message that is too long. The catalogue only words them; the
    // caller must test for emptiness first, or an empty name would be reported as badly formed.
    virtual QString addContactUsernameRequired() const = 0;
    virtual QString addContactUsernameInvalid() const = 0;
    virtual QString addContactMessageTooLong() const = 0;
    /// "Pedido enviado para <user name>."
    Q_INVOKABLE virtual QString addContactSentTo(const QString& username) const = 0;

    virtual QString audioPause() const = 0;
    virtual QString audioResume() const = 0;
    virtual QString audioClose() const = 0;
    virtual QString voiceOwnLabel() const = 0;
    // The English wording invites a tap to retry, and voiceTapToDownload() invites one to
    // download, so the element showing either text has to react to a tap.
    virtual QString voiceLoadFailed() const = 0;
    virtual QString voiceAwaitingConnection() const = 0;
    virtual QString voiceSending() const = 0;
    virtual QString voiceTapToDownload() const = 0;
    virtual QString voiceAudio() const = 0;
    virtual QString voicePlay() const = 0;
    virtual QString voiceSpeed() const = 0;
    // Calls: the ringing and in-call screens and the call history.
    virtual QString callIncomingVideo() const = 0;
    virtual QString callIncomingVoice() const = 0;
    virtual QString callDecline() const = 0;
    virtual QString callMessage() const = 0;
    virtual QString callAnswer() const = 0;
    // The form without a name. callReplySheetTitleTo() puts the name at the end in English, so an
    // empty name there would leave "Decline and reply to " hanging; use this one when there is no
    // name to show.
    virtual QString callReplySheetTitle() const = 0;
    virtual QString callWriteOwnMessage() const = 0;
    virtual QString callVoiceLabel() const = 0;
    // Names the state, not an action: English has "Muted" against "Microphone" from
    // callMicrophone(). callCameraOff() and callCamera() form the same kind of pair, whereas
    // callStopRecording() and callRecord() name what a press will do.
    virtual QString callMuted() const = 0;
    virtual QString callMicrophone() const = 0;
    virtual QString callStopRecording() const = 0;
    virtual QString callRecord() const = 0;
    virtual QString callAdd() const = 0;
    virtual QString callEnd() const = 0;
    virtual QString callSpeaker() const = 0;
    virtual QString callCameraOff() const = 0;
    virtual QString callCamera() const = 0;
    virtual QString callSwitchCamera() const = 0;
    virtual QString callInviteTitle() const = 0;
    virtual QString callInviteNobody() const = 0;
    virtual QString callRecordingBadge() const = 0;
    virtual QString callYou() const = 0;
    virtual QString callsTitle() const = 0;
    virtual QString callsSubtitle() const = 0;
    virtual QString callsSearchHint() const = 0;
    virtual QString callsLoadFailed() const = 0;
    // For a search without matches; the hint that goes with it suggests another term.
    // callsEmptyTitle() is for a history that has no calls yet, and callsLoadFailed() for one that
    // could not be read, so the three cases must be told apart before a text is chosen.
    virtual QString callsNoneFound() const = 0;
    virtual QString callsNoneFoundHint() const = 0;
    virtual QString callsEmptyTitle() const = 0;
    virtual QString callsEmptyHint() const = 0;
    virtual QString callsTryAgain() const = 0;
    /// "Responder a <name>"
    Q_INVOKABLE virtual QString callRespondTo(const QString& name) const = 0;
    /// "Recusar e responder a <name>"
    Q_INVOKABLE virtual QString callReplySheetTitleTo(const QString& name) const = 0;
    // The chat screen.
    virtual QString chatBack() const = 0;
    virtual QString chatVoiceCall() const = 0;
    virtual QString chatVideoCall() const = 0;
    virtual QString chatSelectionCancel() const = 0;
    virtual QString chatForward() const = 0;
    // Pairs with chatHistoryRetry(). A failed load must not fall through to chatEmptyTitle(),
    // which says there are no messages yet and would be untrue for a conversation that has some.
    virtual QString chatHistoryLoadFailed() const = 0;
    virtual QString chatHistoryRetry() const = 0;
    virtual QString chatEmptyTitle() const = 0;
    virtual QString chatEmptySubtitle() const = 0;
    virtual QString chatInviteNotNow() const = 0;
    virtual QString chatInviteSend() const = 0;
    virtual QString chatInviteSent() const = 0;
    /// "Selecionar", "1 selecionada", "<n> selecionadas"
    Q_INVOKABLE virtual QString chatSelectionTitle(int count) const = 0;
    /// "1 mensagem não lida", "<n> mensagens não lidas"
    Q_INVOKABLE virtual QString chatUnreadDivider(int count) const = 0;
    /// "em <conversation title>"
    Q_INVOKABLE virtual QString chatQuoteOrigin(const QString& title) const = 0;
    /// "<username> ainda não está nos seus contatos. Enviar um convite?"
    Q_INVOKABLE virtual QString chatInviteText(const QString& username) const = 0;

    /// The catalogue for a system locale: its language when supported, else English.
    static std::unique_ptr<AppLocalizations> forLocale(const QLocale& systemLocale);

    /// Makes `catalogue` the `AppLocalizations` singleton of `engine`. Call before the
    /// engine loads any QML; `catalogue` must outlive the engine.
    static void attachTo(QQmlEngine* engine, AppLocalizations* catalogue);
    /// The QML singleton factory: the attached catalogue, or the one of the system locale
    /// owned by the engine.
    static AppLocalizations* create(QQmlEngine* engine, QJSEngine* scriptEngine);
};
