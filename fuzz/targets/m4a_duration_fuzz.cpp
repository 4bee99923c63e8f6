// The duration reader of MPEG-4 audio files (voice messages from other users): any bytes
// give a duration or none, never a read outside them.

#include "fuzz_common.h"

#include "shared/audio/m4a_duration.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The fuzzer's own buffer, exactly the input's size: AddressSanitizer sees any read
    // past its end.
    if (const auto duration = m4aDuration(QByteArrayView(data, static_cast<qsizetype>(size))))
        FUZZ_CHECK(duration->count() >= 0);
    return 0;
}
