#pragma once

#include <QString>
#include <QUrl>

// The chat server's base address: the build's value, replaced at run time by the
// environment variable KOVA_SERVER_URL when it is set (tests and the local demo server).
QUrl serverBaseUrl();

/// The same choice with the inputs given: `overrideValue` wins when it is not blank.
QUrl chooseServerBaseUrl(const QString& buildValue, const QString& overrideValue);

/// True for the addresses the client may talk to: https anywhere, plain http only on the
/// loopback interface (127.0.0.0/8, ::1, localhost). Session cookies and passwords never
/// travel in the clear over a real network.
bool isAllowedServerAddress(const QUrl& url);
