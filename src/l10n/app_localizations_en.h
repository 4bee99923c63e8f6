/*
 * Supplies the English wording for the texts that the base class declares.
 * AppLocalizationsDelegate::load() creates the object for a locale whose language is English, and
 * resolve() also leads there when the system language is not supported, so these words are the
 * fallback too. Texts without an argument return a fixed literal; the others put a version, a
 * name, a title or a count into the sentence. The object stores no text or locale, so a result
 * depends only on the argument.
 */
#pragma once

#include "l10n/app_localizations.h"

/// The English catalogue.
class AppLocalizationsEn final : public AppLocalizations {
    Q_OBJECT
public:
    using AppLocalizations::AppLocalizations;

    // The bare language code without a country, so QML can compare it with ===. A system locale of
    // en_GB and one of fr_FR both end up here and read "en", because the object does not keep the
    // locale it was chosen for.
    QString languageCode() const override { return QStringLiteral("en"); }

    // QStringLiteral lays out the string data at compile time, so returning the QString by value
    // neither allocates nor copies the characters, and a getter that QML reads often stays cheap.
    QString navChats() const override { return QStringLiteral("Chats"); }
    QString navContacts() const override { return QStringLiteral("Contacts"); }
    QString navProfile() const override { return QStringLiteral("Profile"); }
    QString navCheckForUpdates() const override { return QStringLiteral("Check for updates"); }
    QString noConversationTitle() const override { return QStringLiteral("No conversation selected"); }
    QString noConversationHint() const override { return QStringLiteral("Pick a conversation from the list to start."); }
    QString updateFailedTitle() const override { return QStringLiteral("Couldn't update."); }
    QString alreadyUpToDate() const override { return QStringLiteral("You are already on the latest version."); }
    QString updateAvailableTitle(const QString& version) const override
    {
        // The spaces belong to the literals: without them "2.1.0" would give "Version2.1.0is
        // available." Joining with + also leaves the version untouched, whatever characters it
        // holds, and an empty version leaves two spaces in a row.
        return QStringLiteral("Version ") + version + QStringLiteral(" is available.");
    }
    QString updateAvailableText() const override
    {
        // Adjacent literals are joined by the compiler into one string, so the space that ends the
        // first piece is what separates "again" from "automatically". Keep it when rewrapping the
        // text.
        return QStringLiteral("Kova Messenger will close to apply the new update, and will start again "
                              "automatically right after");
    }
    QString updateAvailableNotNow() const override { return QStringLiteral("Not now"); }
    QString updateInstallUnavailableText() const override
    {
        return QStringLiteral("Automatic installation is not available on this system. Install the new version from "
                              "your system's package.");
    }
    QString updateAvailableDownload() const override { return QStringLiteral("Download and install"); }
    // The ellipsis is a single non-ASCII character inside a UTF-16 literal, so the compiler has to
    // read this source as UTF-8; otherwise garbled characters would be shown here and in the other
    // texts with an ellipsis or a dash.
    QString updateDownloading() const override { return QStringLiteral("Downloading update…"); }
    QString updateReadyTitle(const QString& version) const override
    {
        return QStringLiteral("Update ") + version + QStringLiteral(" ready");
    }
    QString updateReadyText() const override
    {
        return QStringLiteral("The download is complete. The app closes briefly during installation and reopens "
                              "updated.");
    }
    // Has the same words as updateAvailableNotNow() and chatInviteNotNow(), yet changing one
    // leaves the others alone; a change of wording meant for all has to be made three times.
    QString updateReadyNotNow() const override { return QStringLiteral("Not now"); }
    QString updateReadyInstallNow() const override { return QStringLiteral("Install now"); }
    QString installingTitle() const override { return QStringLiteral("Installing, please wait…"); }
    QString installingText() const override
    {
        // The product name is spelled out here and in updateAvailableText(), so a new name means
        // editing both.
        return QStringLiteral("Kova Messenger will restart automatically when it finishes.");
    }

    // The composer.
    QString composerHint() const override { return QStringLiteral("Message"); }
    QString composerSend() const override { return QStringLiteral("Send"); }
    QString composerAttach() const override { return QStringLiteral("Attach"); }
    QString composerRecordAudio() const override { return QStringLiteral("Record audio"); }
    QString composerCancelReply() const override { return QStringLiteral("Cancel reply"); }
    QString composerDismissLinkPreview() const override { return QStringLiteral("Dismiss link preview"); }
    QString composerCancelRecording() const override { return QStringLiteral("Cancel recording"); }
    QString composerSendAudio() const override { return QStringLiteral("Send audio"); }
    // Contacts, friend requests and adding a contact.
    QString contactsTitle() const override { return QStringLiteral("Contacts"); }
    QString contactsSearchHint() const override { return QStringLiteral("Search contacts…"); }
    QString contactsTabAccepted() const override { return QStringLiteral("Accepted"); }
    QString contactsTabPending() const override { return QStringLiteral("Pending"); }
    QString contactsEmptyTitle() const override { return QStringLiteral("No contacts here"); }
    QString contactsEmptySubtitle() const override
    {
        // Refers to the button by its "+" sign, so the text has to be changed along with that
        // button. The quotes are escaped because they are part of the text shown.
        return QStringLiteral("Tap the \"+\" button to send your first contact request.");
    }
    QString contactsPendingEmptyTitle() const override { return QStringLiteral("No pending requests"); }
    QString contactsPendingEmptySubtitle() const override
    {
        return QStringLiteral("Invitations you received or sent that have not been answered yet appear here.");
    }
    QString contactsReceived() const override { return QStringLiteral("Received"); }
    QString contactsSent() const override { return QStringLiteral("Sent"); }
    QString contactsAwaitingAnswer() const override { return QStringLiteral("Awaiting answer"); }
    QString contactsWantsToAddYou() const override { return QStringLiteral("Wants to add you as a contact"); }
    QString contactsAccept() const override { return QStringLiteral("Accept"); }
    QString contactsDecline() const override { return QStringLiteral("Decline"); }
    QString contactsAcceptDone() const override { return QStringLiteral("Contact added."); }
    QString contactsDeclineDone() const override { return QStringLiteral("Request declined."); }
    QString contactsTryAgain() const override { return QStringLiteral("Try again"); }
    QString contactsPendingChip() const override { return QStringLiteral("Pending"); }
    QString friendRequestsTitle() const override { return QStringLiteral("Friend requests"); }
    QString friendRequestsNewInvite() const override { return QStringLiteral("Send a new invitation"); }
    QString friendRequestsReceivedEmptyTitle() const override { return QStringLiteral("No requests received"); }
    QString friendRequestsReceivedEmptySubtitle() const override
    {
        return QStringLiteral("When someone wants to add you, it shows here.");
    }
    QString friendRequestsSentEmptyTitle() const override { return QStringLiteral("No invitations sent"); }
    QString friendRequestsSentEmptySubtitle() const override
    {
        return QStringLiteral("Invitations you sent that have not been accepted yet appear here.");
    }
    QString addContactTitle() const override { return QStringLiteral("Add contact"); }
    QString addContactUsernameLabel() const override { return QStringLiteral("User name"); }
    QString addContactUsernameNote() const override
    {
        // The range is inclusive and repeated in words in addContactUsernameInvalid(): by this
        // text two characters are enough and ten still fit, while one or eleven do not.
        return QStringLiteral("Lower-case letters and digits only (2–10).");
    }
    QString addContactMessageLabel() const override { return QStringLiteral("Message (optional)"); }
    QString addContactMessageHint() const override { return QStringLiteral("Say hello to the person."); }
    QString addContactSend() const override { return QStringLiteral("Send request"); }
    QString addContactSending() const override { return QStringLiteral("Sending…"); }
    QString addContactUsernameRequired() const override { return QStringLiteral("Enter a user name."); }
    QString addContactUsernameInvalid() const override
    {
        return QStringLiteral("Use 2 to 10 characters: lower-case letters and digits.");
    }
    QString addContactMessageTooLong() const override
    {
        // The 500 is part of the literal and not taken from a constant, so it has to be kept equal
        // to the limit that is applied to the message. "At most" includes the limit: 500
        // characters fit and 501 do not.
        return QStringLiteral("The message can have at most 500 characters.");
    }
    QString addContactSentTo(const QString& username) const override
    {
        // The full stop is a piece of its own after the name: "ana" gives "Request sent to ana."
        // An empty name would give "Request sent to .", so the caller should have a name before
        // asking for this text.
        return QStringLiteral("Request sent to ") + username + QStringLiteral(".");
    }
    QString audioPause() const override { return QStringLiteral("Pause"); }
    QString audioResume() const override { return QStringLiteral("Resume"); }
    QString audioClose() const override { return QStringLiteral("Close"); }
    QString voiceOwnLabel() const override { return QStringLiteral("You"); }
    QString voiceLoadFailed() const override { return QStringLiteral("Could not load — tap to retry"); }
    QString voiceAwaitingConnection() const override { return QStringLiteral("Waiting for connection"); }
    QString voiceSending() const override { return QStringLiteral("Sending…"); }
    QString voiceTapToDownload() const override { return QStringLiteral("Tap to download"); }
    QString voiceAudio() const override { return QStringLiteral("Audio"); }
    QString voicePlay() const override { return QStringLiteral("Play audio"); }
    QString voiceSpeed() const override { return QStringLiteral("Speed"); }
    // Calls.
    QString callIncomingVideo() const override { return QStringLiteral("Video call"); }
    QString callIncomingVoice() const override { return QStringLiteral("Voice call"); }
    QString callDecline() const override { return QStringLiteral("Decline"); }
    QString callMessage() const override { return QStringLiteral("Message"); }
    QString callAnswer() const override { return QStringLiteral("Answer"); }
    QString callReplySheetTitle() const override { return QStringLiteral("Decline and reply"); }
    QString callWriteOwnMessage() const override { return QStringLiteral("Write my own message…"); }
    QString callVoiceLabel() const override { return QStringLiteral("Voice"); }
    QString callMuted() const override { return QStringLiteral("Muted"); }
    QString callMicrophone() const override { return QStringLiteral("Microphone"); }
    QString callStopRecording() const override { return QStringLiteral("Stop"); }
    QString callRecord() const override { return QStringLiteral("Record"); }
    QString callAdd() const override { return QStringLiteral("Add"); }
    QString callEnd() const override { return QStringLiteral("End"); }
    QString callSpeaker() const override { return QStringLiteral("Speaker"); }
    QString callCameraOff() const override { return QStringLiteral("Camera off"); }
    QString callCamera() const override { return QStringLiteral("Camera"); }
    QString callSwitchCamera() const override { return QStringLiteral("Switch"); }
    QString callInviteTitle() const override { return QStringLiteral("Add to call"); }
    QString callInviteNobody() const override { return QStringLiteral("No contact available to add."); }
    QString callRecordingBadge() const override { return QStringLiteral("Recording…"); }
    QString callYou() const override { return QStringLiteral("You"); }
    QString callsTitle() const override { return QStringLiteral("Calls"); }
    QString callsSubtitle() const override { return QStringLiteral("Received, made and missed"); }
    QString callsSearchHint() const override { return QStringLiteral("Search name or number"); }
    QString callsLoadFailed() const override { return QStringLiteral("Could not load the history."); }
    QString callsNoneFound() const override { return QStringLiteral("No calls found"); }
    QString callsNoneFoundHint() const override { return QStringLiteral("Try another search term."); }
    QString callsEmptyTitle() const override { return QStringLiteral("No calls yet"); }
    QString callsEmptyHint() const override { return QStringLiteral("Your call history will show here once you make or receive a call."); }
    QString callsTryAgain() const override { return QStringLiteral("Try again"); }
    // The name comes last and nothing follows it, so "Ana" gives "Reply to Ana" and the space at
    // the end of the literal is needed.
    QString callRespondTo(const QString& name) const override { return QStringLiteral("Reply to ") + name; }
    QString callReplySheetTitleTo(const QString& name) const override { return QStringLiteral("Decline and reply to ") + name; }
    // The chat screen.
    QString chatBack() const override { return QStringLiteral("Back"); }
    QString chatVoiceCall() const override { return QStringLiteral("Voice call"); }
    QString chatVideoCall() const override { return QStringLiteral("Video call"); }
    QString chatSelectionCancel() const override { return QStringLiteral("Cancel"); }
    QString chatForward() const override { return QStringLiteral("Forward"); }
    QString chatHistoryLoadFailed() const override { return QStringLiteral("Could not load the messages."); }
    QString chatHistoryRetry() const override { return QStringLiteral("Try again"); }
    QString chatEmptyTitle() const override { return QStringLiteral("No messages yet"); }
    QString chatEmptySubtitle() const override { return QStringLiteral("Say hi to start the conversation."); }
    QString chatInviteNotNow() const override { return QStringLiteral("Not now"); }
    QString chatInviteSend() const override { return QStringLiteral("Send invitation"); }
    QString chatInviteSent() const override { return QStringLiteral("Invitation sent."); }
    QString chatSelectionTitle(int count) const override
    {
        // Counts of zero and below give "Select", a prompt and not a number, 1 has its own
        // literal, and larger counts fill %1, so 5 gives "5 selected". Since the marker is %1 and
        // not %L1, no thousands separator is added: 1200 gives "1200 selected".
        return count <= 0 ? QStringLiteral("Select") : count == 1 ? QStringLiteral("1 selected") : QStringLiteral("%1 selected").arg(count);
    }
    QString chatUnreadDivider(int count) const override
    {
        // English needs the singular only for exactly 1, so other counts take the plural: 3 gives
        // "3 unread messages" and 0 gives "0 unread messages". Unlike chatSelectionTitle() there
        // is no special text for zero, so a caller that wants no divider then has to leave it out
        // itself.
        return count == 1 ? QStringLiteral("1 unread message") : QStringLiteral("%1 unread messages").arg(count);
    }
    QString chatQuoteOrigin(const QString& title) const override
    {
        // Gives a fragment, not a sentence: "Team" becomes "in Team", in lower case and without a
        // full stop, so it can follow other text on the same line.
        return QStringLiteral("in ") + title;
    }
    QString chatInviteText(const QString& username) const override
    {
        // The user name opens the sentence and is used exactly as passed, without a capital: "ana"
        // gives "ana is not in your contacts yet. Send an invitation?" The matching answers to the
        // question are chatInviteSend() and chatInviteNotNow().
        return username + QStringLiteral(" is not in your contacts yet. Send an invitation?");
    }
};
