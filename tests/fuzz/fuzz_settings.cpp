// The settings file on any bytes as "tandoril.conf": every value read and checked, the base folder expanded.
#include "fuzzinput.h"

#include "platform/net/httpget.h"
#include "startup/settings.h"

using namespace tandoril;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString folder = fuzz::scratch().path();
    fuzz::writeInput(QString::fromLatin1(InstallSettings::kFileName), fuzz::bytesOf(data, size));
    const InstallSettings settings = InstallSettings::load(folder);
    if (settings.requestTimeoutSeconds < 1 || settings.requestTimeoutSeconds > net::kMaxTimeoutSeconds)
        __builtin_trap(); // the time-out is always one a timer holds
    (void)settings.baseFolderPath(folder);
    return 0;
}
