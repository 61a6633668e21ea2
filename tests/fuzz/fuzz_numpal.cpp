// The number-word memory file on any bytes: every variable read, then a table of amounts put in words.
#include "fuzzinput.h"

#include "platform/text/decimal.h"
#include "services/convnum_compute.h"
#include "services/memfile_compute.h"

using namespace tandoril;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes = fuzz::bytesOf(data, size);
    (void)services::readMemoryFile(bytes);
    const services::NumberWords words = services::NumberWords::fromMemoryFile(bytes);
    for (const char* amount : {"0", "1", "15.5", "21.05", "100", "1000", "100000", "1000000", "999999999.99"})
        (void)services::amountInWords(text::Decimal::fromString(QString::fromLatin1(amount)), words);
    return 0;
}
