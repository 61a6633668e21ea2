// An XML document on any bytes: its nodes walked into rows within the depth, size, expansion and element
// bounds, the last two set low so that a small input reaches them.
#include "fuzzinput.h"

#include "services/u_leexml_compute.h"

using namespace tandoril;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    services::XmlLimits limits;
    limits.text = 64 * 1024;
    limits.nodes = 1000;
    (void)services::readXmlNodes(fuzz::bytesOf(data, size), limits);
    return 0;
}
