#pragma once

#include <QHash>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

class ContactListStream;
class ContactNicknamesNotifier;

/// The names the user knows other people by: the nicknames given on this device and the
/// names of the accepted contacts, matched by user name in any letter case. `changed`
/// tells when a later nickname or contact list may change an answer. While the contacts
/// are loading (or failed) only the nicknames answer.
class ContactNames : public QObject {
    Q_OBJECT
public:
    /// Either may be missing (not loaded here): the other one answers alone.
    ContactNames(std::shared_ptr<ContactListStream> contacts, std::shared_ptr<ContactNicknamesNotifier> nicknames,
                 QObject* parent = nullptr);
    ~ContactNames() override;

    /// The trimmed nickname given to the user, when not empty, whether or not it is to be
    /// shown in lists.
    std::optional<QString> nickname(const QString& username) const;
    /// The nickname that stands for the user in lists (`ContactNickname::displayOverride`:
    /// trimmed, not empty, to be shown in lists).
    std::optional<QString> listedNickname(const QString& username) const;
    /// Whether any nickname is given (a long list then skips looking its names up).
    bool hasNicknames() const;
    /// The accepted contact's effective name (display name, else user name), trimmed, when
    /// not empty.
    std::optional<QString> contactName(const QString& username) const;
    /// Every user with a nickname or an accepted contact: lower-cased user name -> the
    /// nickname, else the contact's name.
    QHash<QString, QString> knownNames() const;

    /// The name shown for a call participant: the nickname when it is to be shown in
    /// lists, else the contact's name.
    std::optional<QString> nameOf(const QString& username) const;
    /// nameOf, else the user name itself.
    QString nameOrUsername(const QString& username) const;

signals:
    void changed();

private:
    std::shared_ptr<ContactListStream> m_contacts;
    std::shared_ptr<ContactNicknamesNotifier> m_nicknames;
};
