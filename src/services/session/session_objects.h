#pragma once

#include <QString>

#include <memory>

class ConversationsRepository;
class MessagesRepository;
class WebrtcCallService;

/// The objects of an open session scope that what follows the live connection acts on (the
/// event router's families and the full sync). They belong to the one user named; once
/// the scope closes they are stopped and write nothing more.
struct SessionObjects {
    QString username;
    std::shared_ptr<MessagesRepository> messages;
    std::shared_ptr<ConversationsRepository> sidebar;
    std::shared_ptr<WebrtcCallService> callEngine;
};
