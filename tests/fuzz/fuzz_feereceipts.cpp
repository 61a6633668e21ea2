// The fee-receipt file on any bytes: its size and lines bounded, every line split, checked and read for the
// working month, the receipts that refuse the file told.
#include "fuzzinput.h"

#include "services/u_rhsunat_compute.h"

using namespace tandoril;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes = fuzz::bytesOf(data, size);
    (void)services::feeReceiptFileTooLarge(bytes.size());
    (void)services::feeReceiptFileTooManyLines(bytes);
    const services::FeeReceiptFile file =
        services::readFeeReceiptFile(QByteArrayView(bytes), QStringLiteral("05"));
    for (const services::FeeReceiptSkipped& skipped : file.skipped) {
        (void)services::feeReceiptSkipAlert(skipped);
        (void)services::feeReceiptSkipReason(skipped);
    }
    for (const services::FeeReceiptSkipped& refused : file.refused)
        (void)services::feeReceiptRefusal(refused);
    return 0;
}
