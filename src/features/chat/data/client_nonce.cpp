/*
 * Builds a nonce from 16 random bytes, forcing in the UUID version and variant bits.
 */
#include "features/chat/data/client_nonce.h"

#include <QByteArray>
#include <QRandomGenerator>
#include <QUuid>

QString newClientNonce()
{
    quint32 words[4];
    QRandomGenerator::system()->fillRange(words);
    QByteArray bytes(reinterpret_cast<const char*>(words), sizeof(words));
    // Four random bits survive: 0xAB becomes 0x4B.
    bytes[6] = char((quint8(bytes[6]) & 0x0F) | 0x40); // version 4
    bytes[8] = char((quint8(bytes[8]) & 0x3F) | 0x80); // RFC 4122 variant
    return QUuid::fromRfc4122(bytes).toString(QUuid::WithoutBraces);
}
