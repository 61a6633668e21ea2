// A ZIP archive on any bytes: its entries read within the bounds, each name reduced to a file name.
#include "fuzzinput.h"

#include "services/zip_xml_compute.h"

using namespace tandoril;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    services::ZipLimits limits;
    limits.totalBytes = 4 << 20; // small, so that an entry that declares much is cut early
    (void)services::readZipArchive(fuzz::bytesOf(data, size), limits);
    return 0;
}
