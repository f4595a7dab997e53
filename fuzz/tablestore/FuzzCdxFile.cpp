// A whole .cdx file: open it, walk every tag both ways, seek, verify.
#include "FuzzSupport.h"
#include "tablestore/cdx/CdxIndex.h"

using namespace cofferly;
using namespace cofferly::tablestore;
using namespace cofferly::tablestore::cdx;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Built once on the first call and kept, since the fuzzer calls this function again and again
    // in one process.
    static const std::vector<FieldDef> fields = [] {
        std::vector<FieldDef> f(4);
        f[0].name = "ORDERID";
        f[0].type = FieldType::Integer;
        f[0].width = 4;
        f[1].name = "CUSTOMERID";
        f[1].type = FieldType::Character;
        f[1].width = 5;
        f[1].nullable = true;
        f[2].name = "ORDERDATE";
        f[2].type = FieldType::Date;
        f[2].width = 8;
        f[3].name = "PRODUCTID";
        f[3].type = FieldType::Numeric;
        f[3].width = 6;
        return f;
    }();
    cofferly::fuzz::MemFile file(data, size);
    if (!file.ok())
        return 0;
    try {
        auto ix = CdxIndex::open(file.path(), fields, true);
        for (int t = 0; t < ix->tagCount(); ++t) {
            auto c = ix->cursor(t);
            int n = 0;
            for (bool ok = c->first(); ok && n < 5000; ok = c->next())
                ++n;
            // The count carries on from the forward walk, so both loops end whatever the links in
            // the file say. A tag of 300 keys starts back with 300 of the 10000 steps used.
            for (bool ok = c->last(); ok && n < 10000; ok = c->prev())
                ++n;
            c->seek(std::string(1, 'A'));
            // The length is given because the key holds zero bytes; without it the string would
            // end after the first byte.
            c->seek(std::string("\x80\x00\x00\x01", 4));
        }
        ix->verify([](const RecordVisitor&) {});
    } catch (const Failure&) {
    }
    return 0;
}
