// A table's header and field descriptors.
#include "tablestore/dbf/DbfLayout.h"

using namespace cofferly;
using namespace cofferly::tablestore;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string header(reinterpret_cast<const char*>(data), size);
    try {
        // The first byte stretches the stated file size: a 3 adds 12288 bytes, so one header meets
        // different file lengths.
        DbfLayout l = parseLayout(header, size + (size > 0 ? data[0] : 0) * 4096ull, "fuzz.dbf");
        (void)l;
    } catch (const Failure&) {
    }
    return 0;
}
