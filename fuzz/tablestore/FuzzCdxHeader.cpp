// One 1024-byte index header, and the key / FOR expressions it carries,
// compiled against a fixed table structure and evaluated on one record.
#include "tablestore/cdx/CdxNode.h"
#include "tablestore/expr/KeyExpression.h"

#include <cstdlib>
#include <cstring>

using namespace cofferly;
using namespace cofferly::tablestore;
using namespace cofferly::tablestore::cdx;

namespace {

FieldDef field(const char* name, FieldType t, int w, int dec = 0, bool nullable = false) {
    FieldDef f;
    f.name = name;
    f.type = t;
    f.width = w;
    f.decimals = dec;
    f.nullable = nullable;
    return f;
}

// A record with one fixed value per field. The case numbers follow the order of the field list in
// tryExpression(), so a field added or moved there needs the same change here.
class Rec final : public RecordView {
public:
    FieldValue fieldValue(int i) const override {
        switch (i) {
        case 0:
            return Decimal::fromInt(5);
        case 1:
            return std::string("chq 12    ");
        case 2:
            return Date::fromYmd(2024, 1, 15);
        case 3:
            return Decimal(12345, 2);
        case 4:
            // CITY is the one nullable field of the list, so the null operand belongs to it.
            return Null{};
        case 5:
            return true;
        default:
            return DateTime(Date::fromYmd(2000, 1, 1), 1, 2, 3);
        }
    }
    bool isDeleted() const override { return false; }
    std::uint32_t recNo() const override { return 7; }
};

// Text that does not compile ends in a Failure and is dropped. abort() is not an exception, so a
// key of the wrong length gets past the catch and stops the run.
void tryExpression(const std::string& text) {
    static const std::vector<FieldDef> fields = {field("BANKNO", FieldType::Numeric, 5),
                                                 field("CHEQNO", FieldType::Character, 10),
                                                 field("CHEQDT", FieldType::Date, 8),
                                                 field("AMOUNT", FieldType::Numeric, 12, 2),
                                                 field("CITY", FieldType::Character, 15, 0, true),
                                                 field("PAID", FieldType::Logical, 1),
                                                 field("STAMP", FieldType::DateTime, 8)};
    try {
        auto e = KeyExpression::compile(text, fields);
        Rec r;
        std::string k = e->key(r);
        if (static_cast<int>(k.size()) != e->keyLength())
            std::abort(); // a key always has its tag's length
        e->test(r);
    } catch (const Failure&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Zero filled first: an input of 100 bytes leaves the other 924 at zero, and a longer one is
    // cut to the header's 1024.
    std::uint8_t h[kHeaderSize] = {};
    std::memcpy(h, data, std::min<std::size_t>(size, kHeaderSize));
    IndexHeader hd;
    std::string why;
    // The two expressions are read from hd only after a successful decode; the bytes past the
    // header are tried whatever the outcome here.
    if (decodeHeader(h, hd, why)) {
        tryExpression(hd.keyExpr);
        tryExpression(hd.forExpr);
    }
    // Bytes past the header are an expression of their own.
    if (size > kHeaderSize)
        tryExpression(
            std::string(reinterpret_cast<const char*>(data + kHeaderSize), size - kHeaderSize));
    return 0;
}
