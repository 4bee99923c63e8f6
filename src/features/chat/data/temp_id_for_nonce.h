#pragma once

#include <QStringView>

/// The id under which a message waits for the server's confirmation: derived from its
/// client nonce alone, always negative (-1 down to -2^31), so it never meets a server id.
/// 32-bit FNV-1a over the low byte of each UTF-16 code unit (nonces are ASCII), masked to
/// 31 bits, negated, minus one: the nonce "abc" gives -440920332.
qint64 tempIdForNonce(QStringView nonce);
