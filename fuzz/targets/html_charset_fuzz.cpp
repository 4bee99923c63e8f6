// The text of a downloaded HTML report: strict UTF-8 or Windows-1252, and no charset
// declaration left in its first 4,096 characters, whatever the bytes.

#include "fuzz_common.h"

#include "features/chat/data/html_attachment_reader.h"

#include <QRegularExpression>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::startApp();
    const QByteArray input = fuzz::bytes(data, size);
    const QString text = HtmlAttachmentReader::decode(input);
    static const QRegularExpression charsetMeta(QStringLiteral("<meta\\b[^>]*charset[^>]*>"),
                                                QRegularExpression::CaseInsensitiveOption);
    // Bytes that are short enough to be all head: nothing declares a charset any more.
    if (size <= 4096)
        FUZZ_CHECK(!charsetMeta.match(text).hasMatch());
    return 0;
}
