// An XML document on any bytes: its nodes walked into rows within the depth and size bounds.
#include "fuzzinput.h"

#include "services/u_leexml_compute.h"

using namespace tandoril;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    (void)services::readXmlNodes(fuzz::bytesOf(data, size));
    return 0;
}
