#pragma once

#include <QObject>
#include <QString>

#include <memory>
#include <optional>

class ContactListStream;
class ContactNicknamesNotifier;
class ProviderContainer;

/// The name shown for a call participant: the user's nickname when one is set, else the
/// effective name of the accepted contact with that user name (any letter case), else
/// nothing (also while the contacts are loading or failed). `changed` tells when a later
/// nickname or contact list may change an answer.
class CallPeerNames : public QObject {
    Q_OBJECT
public:
    CallPeerNames(ProviderContainer& container, QObject* parent = nullptr);
    ~CallPeerNames() override;

    std::optional<QString> nameOf(const QString& username) const;
    /// nameOf, else the user name itself.
    QString nameOrUsername(const QString& username) const;

signals:
    void changed();

private:
    ProviderContainer& m_container;
    std::shared_ptr<ContactListStream> m_contacts;
    std::shared_ptr<ContactNicknamesNotifier> m_nicknames;
};
