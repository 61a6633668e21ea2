// The fee-receipt file on any bytes: every line split, checked and read for the working month.
#include "fuzzinput.h"

#include "services/u_rhsunat_compute.h"

using namespace tandoril;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes = fuzz::bytesOf(data, size);
    const services::FeeReceiptFile file =
        services::readFeeReceiptFile(QByteArrayView(bytes), QStringLiteral("05"));
    for (const services::FeeReceiptSkipped& skipped : file.skipped) {
        (void)services::feeReceiptSkipAlert(skipped);
        (void)services::feeReceiptSkipReason(skipped);
    }
    return 0;
}
