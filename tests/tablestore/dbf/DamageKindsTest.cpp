// Damage that a reader could mistake for data, one kind per case: each is
// either refused when the table opens, or fails when the damaged value is
// read, and verify names it. None reads as another value or passes verify.

#include "TestSupport.h"

#include "tablestore/table/DbfTable.h"

#include <gtest/gtest.h>

#include <functional>

namespace cofferly::tablestore::test {
namespace {

// Builds small tables in a temporary folder, damages the closed files' bytes, and checks where the
// damage surfaces: when the table opens, while records are walked, while a tag is sought, or in
// verify alone. Files carries the raw bytes of the three files plus the layout captured before
// closing, and its helpers turn field names into byte positions for the damage lambdas. Each case
// then runs open, walk and seek, scan, and verify in that order, and Seen decides what each stage
// must report. A separate test checks that numbers filling a 20-character field survive reading,
// reindexing and seeking.
struct Files {
    std::string dbf, cdx, fpt;
    DbfLayout layout;
    // Record numbers start at 1, so record 2 begins one recordLength after the header. Names are
    // compared exactly, and callers pass upper case although the tables are created with
    // lower-case names. An unknown name fails the test but still returns 0, so the damage then
    // lands at the start of the file.
    std::size_t fieldAt(std::uint32_t recno, const char* name) const {
        for (const FieldLayout& f : layout.fields)
            if (f.def.name == name)
                return layout.headerLength + (recno - 1) * layout.recordLength + f.offset;
        ADD_FAILURE() << "no field " << name;
        return 0;
    }
    // Gives the start of the field's descriptor in the header; callers add the position of the
    // byte they want, such as 11 for the type letter or 17 for the decimals.
    std::size_t descriptorOf(const char* name) const {
        for (const FieldLayout& f : layout.fields)
            if (f.def.name == name)
                return f.descriptorPos;
        ADD_FAILURE() << "no field " << name;
        return 0;
    }
    // The first four bytes of the index file hold this offset, lowest byte first. Each goes
    // through unsigned char so that a byte of 0x80 or more is not sign-extended, and the top one
    // is widened before the shift to keep it out of an int's sign bit.
    std::uint32_t directoryRoot() const {
        return static_cast<unsigned char>(cdx[0]) | static_cast<unsigned char>(cdx[1]) << 8 |
               static_cast<unsigned char>(cdx[2]) << 16 |
               static_cast<std::uint32_t>(static_cast<unsigned char>(cdx[3])) << 24;
    }
};

// The first stage that must notice the damage. OnRead must fail in both the walk and the scan;
// OnSeek must fail in the ordered part only, with the scan succeeding; ByVerifyOnly must let every
// read and the seek succeed.
enum class Seen { AtOpen, OnRead, OnSeek, ByVerifyOnly };

struct Case {
    const char* name;
    std::function<void(Files&)> damage;
    Seen seen;
    const char* said; // in the failure's message, and in verify's report unless AtOpen
};

// Changes the first occurrence only. Callers need a replacement of equal length, as "amount" to
// "amounz", or everything behind it would move. The assertion leaves just this helper, so the
// caller runs on with unchanged bytes.
void replaceIn(std::string& bytes, const std::string& from, const std::string& to) {
    const auto at = bytes.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    bytes.replace(at, from.size(), to);
}

TEST(DamageKinds, NeverReadAsDataAndVerifyNamesThem) {
    // Replacements keep the file size, so only the intended bytes differ: AMOUNT is 12 wide, and
    // both bad values are 12 characters. The retyped date still opens because date and date-time
    // fields are both 8 bytes wide; its text fails only once it is read as a date-time.
    const Case cases[] = {
        {"number full of 0xFF",
         [](Files& f) { f.dbf.replace(f.fieldAt(2, "AMOUNT"), 12, std::string(12, '\xff')); },
         Seen::OnRead, "field AMOUNT holds \"\\xFF\\xFF"},
        {"number text with a letter",
         [](Files& f) { f.dbf.replace(f.fieldAt(1, "AMOUNT"), 12, "     12x4.50"); }, Seen::OnRead,
         "field AMOUNT holds \"     12x4.50\", which is not a number"},
        {"date field retyped as date-time",
         [](Files& f) { f.dbf[f.descriptorOf("WHEN") + 11] = 'T'; }, Seen::OnRead,
         "field WHEN holds no date-time"},
        {"decimals beyond the width", [](Files& f) { f.dbf[f.descriptorOf("AMOUNT") + 17] = 13; },
         Seen::AtOpen, "field AMOUNT is N(12,13): more decimals than its width holds"},
        {"header length one too long", [](Files& f) { f.dbf[8] = static_cast<char>(f.dbf[8] + 1); },
         Seen::AtOpen, "does not match the field descriptors"},
        {"header length one too short",
         [](Files& f) { f.dbf[8] = static_cast<char>(f.dbf[8] - 1); }, Seen::AtOpen,
         "does not match the field descriptors"},
        {"record length one too long",
         [](Files& f) { f.dbf[10] = static_cast<char>(f.dbf[10] + 1); }, Seen::AtOpen,
         "does not match the fields"},
        {"key expression that does not compile",
         [](Files& f) { replaceIn(f.cdx, "amount", "amounz"); }, Seen::OnSeek,
         "(seek on tag AMOUNT): Cannot compile the index expression \"amounz\""},
        {"tag directory with no keys",
         [](Files& f) {
             // These two bytes are the directory node's key count; clearing them leaves the node
             // in place but listing nothing.
             f.cdx[f.directoryRoot() + 2] = 0;
             f.cdx[f.directoryRoot() + 3] = 0;
         },
         Seen::ByVerifyOnly, "index: the tag directory lists no tags"},
        {"tag directory its own sibling",
         [](Files& f) {
             // Writes the node's own offset into its sibling link, lowest byte first: a root at
             // 1024 (0x400) gives 00 04 00 00.
             const std::uint32_t root = f.directoryRoot();
             for (int i = 0; i < 4; ++i)
                 f.cdx[root + 8 + static_cast<std::size_t>(i)] = static_cast<char>(root >> (8 * i));
         },
         Seen::ByVerifyOnly, "(itself)"},
        {"memo next free block 0xFFFFFFFF",
         [](Files& f) { f.fpt.replace(0, 4, std::string(4, '\xff')); }, Seen::ByVerifyOnly,
         "memo: next free block 4294967295 is outside the file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder dir;
        Files files;
        const std::string path = dir.file("d.dbf");
        {
            // The block closes the table before its bytes are read back. Record 2 leaves the date
            // and memo empty, so blank values are read in each case too.
            auto t =
                createTable(path,
                            {fieldDef("name", FieldType::Character, 10),
                             fieldDef("amount", FieldType::Numeric, 12, 2),
                             fieldDef("when", FieldType::Date), fieldDef("note", FieldType::Memo)},
                            {tagDef("name", "name"), tagDef("amount", "amount")});
            t->appendFrom({{"name", std::string("one")},
                           {"amount", *Decimal::parse("12.50")},
                           {"when", Date::fromYmd(2024, 1, 15)},
                           {"note", std::string("a note")}});
            t->appendFrom({{"name", std::string("two")}, {"amount", *Decimal::parse("-3")}});
            files.layout = dynamic_cast<DbfTable&>(*t).layout();
        }
        files.dbf = readAll(path);
        files.cdx = readAll(dir.file("d.cdx"));
        files.fpt = readAll(dir.file("d.fpt"));
        c.damage(files);
        writeAll(path, files.dbf);
        writeAll(dir.file("d.cdx"), files.cdx);
        writeAll(dir.file("d.fpt"), files.fpt);

        std::unique_ptr<DbfTable> t;
        try {
            t = DbfTable::open(path, OpenMode::Exclusive, nullptr, {});
        } catch (const Failure& f) {
            EXPECT_EQ(c.seen, Seen::AtOpen) << f.message();
            EXPECT_EQ(f.number(), err::kNotATable);
            EXPECT_NE(f.message().find(c.said), std::string::npos) << f.message();
            // A refused table has no handle to read or verify, so the remaining stages are
            // skipped.
            continue;
        }
        ASSERT_NE(c.seen, Seen::AtOpen) << "opened";
        std::string failure;
        // The first failure ends this block, so a value that cannot be read also keeps the seek
        // from running. The seek's result is ignored; only a thrown Failure counts.
        try {
            for (t->goTop(); !t->eof(); t->skip())
                for (int i = 0; i < static_cast<int>(t->fields().size()); ++i)
                    (void)t->value(i);
            if (!t->tags().empty()) {
                t->setOrder("amount");
                t->seek(*Decimal::parse("12.5"));
            }
        } catch (const Failure& f) {
            failure = f.message();
        }
        if (c.seen == Seen::ByVerifyOnly) {
            EXPECT_EQ(failure, "");
        } else {
            EXPECT_NE(failure.find(c.said), std::string::npos) << failure;
        }
        // One pass in record order reads the same bytes the same way.
        std::string passFailure;
        // The scan does not go through the amount tag, so a key expression that cannot compile
        // must not disturb it. The extra number call covers the numeric path beside the general
        // value one.
        try {
            t->scan([&](const ScanRecord& r) {
                for (int i = 0; i < static_cast<int>(t->fields().size()); ++i)
                    (void)r.value(i);
                (void)r.number(t->fieldIndex("amount"));
                return true;
            });
        } catch (const Failure& f) {
            passFailure = f.message();
        }
        if (c.seen == Seen::OnRead)
            EXPECT_NE(passFailure.find(c.said), std::string::npos) << passFailure;
        else
            EXPECT_EQ(passFailure, "");
        std::string report;
        for (const std::string& p : t->verify())
            report += p + "\n";
        // For OnRead the leading ": " requires the same wording to follow a prefix in the report.
        // For OnSeek the expected text describes the seek itself, so verify need only report
        // something.
        if (c.seen == Seen::OnRead) {
            EXPECT_NE(report.find(": " + std::string(c.said)), std::string::npos) << report;
        } else if (c.seen == Seen::ByVerifyOnly) {
            EXPECT_NE(report.find(c.said), std::string::npos) << report;
        } else {
            EXPECT_NE(report, "");
        }
    }
}

// Every number a 20-character field holds reads exactly, and its index key
// is the one verify and reindex compute.
TEST(DamageKinds, TwentyDigitNumbersReadExactlyAndKeyRight) {
    TempFolder dir;
    const std::string path = dir.file("big.dbf");
    // The values lie outside what common number types hold: 9223372036854775808 is one more than
    // the largest signed 64-bit integer, twenty nines exceed the unsigned one, and a double would
    // round the nines. The negative value has 19 digits because its sign takes the twentieth
    // character.
    const char* values[] = {"99999999999999999999", "-9999999999999999999", "9223372036854775808",
                            "12345678901234567890"};
    {
        auto t =
            createTable(path, {fieldDef("big", FieldType::Numeric, 20, 0)}, {tagDef("big", "big")});
        for (const char* v : values)
            t->appendFrom({{"big", *Decimal::parse(v)}});
    }
    auto t = DbfTable::open(path, OpenMode::Exclusive, nullptr, {});
    std::uint32_t r = 1;
    for (const char* v : values) {
        t->go(r++);
        EXPECT_EQ(t->number("big").toString(), v);
    }
    // Checks the keys written by the appends first, then the same keys as rebuilt by reindex.
    EXPECT_TRUE(t->verify().empty());
    EXPECT_EQ(t->reindex(), 0u);
    EXPECT_TRUE(t->verify().empty());
    t->setOrder("big");
    EXPECT_TRUE(t->seek(*Decimal::parse("99999999999999999999")));
    EXPECT_EQ(t->recNo(), 1u);
    // In key order the records run 2, 3, 4, 1: the negative value comes first and the twenty nines
    // last.
    t->goBottom();
    EXPECT_EQ(t->recNo(), 1u);
    t->goTop();
    EXPECT_EQ(t->recNo(), 2u);
}

} // namespace
} // namespace cofferly::tablestore::test
