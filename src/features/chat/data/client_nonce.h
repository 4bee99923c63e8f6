#pragma once

#include <QString>

/// A fresh client nonce: a random version-4 UUID in its canonical lower-case form
/// (8-4-4-4-12 hex digits), drawn from the system's cryptographically secure generator.
/// It names one message across every attempt and resend, and lets the client recognise
/// the server's echo of it.
QString newClientNonce();
