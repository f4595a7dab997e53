// The append's short cuts: the keys worked out for the uniqueness check
// reach the tags only where they are the written record's keys, and header
// words stored through the shared mapping behave as the pwrite they replace
// (seen at once by other descriptors, counted by the fault hook, and
// written with pwrite when the page is gone).

#include "FaultPlan.h"
#include "TestSupport.h"

#include "tablestore/io/PosixFile.h"
#include "tablestore/table/DbfTable.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

namespace cofferly::tablestore::test {
namespace {

std::string joined(const std::vector<std::string>& v) {
    std::string s;
    for (const auto& p : v)
        s += p + "\n";
    return s;
}

// Keys that depend on more than the values given: the record number (a
// table of its own, so that the record is the checked one byte for byte),
// and an autoincrement number given under the header lock after the check.
TEST(AppendKeys, TagsOnTheRecordNumberAndOnCounterNumbersGetTheWrittenRecordsKeys) {
    TempFolder dir;
    const std::string byRecno = dir.file("byrecno.dbf");
    createTable(byRecno, {fieldDef("n", FieldType::Numeric, 4)},
                {tagDef("byrec", "STR(n,4)+STR(RECNO(),6)"), tagDef("byn", "STR(n,4)"),
                 tagDef("late", "STR(n,4)", false, "RECNO()>3")})
        .reset();
    const std::string byCounter = dir.file("bycounter.dbf");
    FieldDef id = fieldDef("id", FieldType::Integer);
    id.autoinc = true;
    createTable(byCounter, {id, fieldDef("n", FieldType::Numeric, 4)},
                {tagDef("byid", "STR(id,6)"), tagDef("byn", "STR(n,4)")})
        .reset();
    for (const std::string& path : {byRecno, byCounter}) {
        auto t = openTable(path, OpenMode::Shared);
        for (int i = 1; i <= 6; ++i)
            t->appendFrom({{"n", Decimal::fromInt(7)}});
    }
    for (const std::string& path : {byRecno, byCounter}) {
        auto t = DbfTable::open(path, OpenMode::Exclusive, nullptr, {});
        EXPECT_TRUE(t->verify().empty()) << path << "\n" << joined(t->verify());
    }
    auto t = openTable(byRecno);
    t->setOrder("byrec");
    ASSERT_TRUE(t->seek("   7     5"));
    EXPECT_EQ(t->recNo(), 5u);
    t->setOrder("late");
    std::vector<std::uint32_t> late;
    for (t->goTop(); !t->eof(); t->skip())
        late.push_back(t->recNo());
    EXPECT_EQ(late, (std::vector<std::uint32_t>{4, 5, 6}));
    t = openTable(byCounter);
    t->setOrder("byid");
    ASSERT_TRUE(t->seek("     4"));
    EXPECT_EQ(t->recNo(), 4u);
    EXPECT_EQ(t->number("id"), Decimal::fromInt(4));
}

std::string bytesAt(const std::string& path, std::uint64_t off, std::size_t n) {
    return readAll(path).substr(static_cast<std::size_t>(off), n);
}

// Aligned words go through the mapping, everything else through pwrite:
// other descriptors see both at once, and the fault hook sees every one.
TEST(WordStores, AreSeenAtOnceAndCountedByTheFaultHook) {
    TempFolder dir;
    const std::string path = dir.file("words.bin");
    writeAll(path, std::string(8192, '.'));
    FaultPlan plan(FaultPlan::Act::Short, 3);
    ScopedFaultHook hook(&plan);
    PosixFile f;
    ASSERT_EQ(f.open(path, PosixFile::Access::ReadWrite), 0);
    ASSERT_TRUE(f.map());
    f.writeAt(8, "ABCD", 4);   // a word
    f.writeAt(4097, "xyz", 3); // not one
    EXPECT_EQ(bytesAt(path, 8, 4), "ABCD");
    EXPECT_EQ(bytesAt(path, 4096, 5), ".xyz.");
    EXPECT_THROW(f.writeAt(16, "12345678", 8), Failure); // the third write, cut to half
    EXPECT_EQ(bytesAt(path, 16, 8), "1234....");
    EXPECT_EQ(plan.events(), 3);
    f.writeAt(24, "abcdefgh", 8);
    EXPECT_EQ(bytesAt(path, 24, 8), "abcdefgh");
    EXPECT_EQ(readAll(path).size(), 8192u);
}

// Another process cut the file below a word inside the mapping: the store
// faults, is recovered, and pwrite writes the word where it belongs.
TEST(WordStores, OnAPageCutOffFallBackToPwrite) {
    TempFolder dir;
    const std::string path = dir.file("cut.bin");
    const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    writeAll(path, std::string(4 * page, '.'));
    const int code = waitFor(spawn([&] {
        PosixFile f;
        if (f.open(path, PosixFile::Access::ReadWrite) != 0 || !f.map())
            _exit(2);
        const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
        if (fd < 0 || ::ftruncate(fd, static_cast<off_t>(page)) != 0)
            _exit(2);
        ::close(fd);
        f.writeAt(3 * page, "WXYZ", 4);
        f.writeAt(3 * page + 8, "12345678", 8); // the mapping is not trusted after a fault
        _exit(0);
    }));
    ASSERT_EQ(code, 0);
    const std::string bytes = readAll(path);
    ASSERT_EQ(bytes.size(), 3 * page + 16);
    EXPECT_EQ(bytes.substr(3 * page), std::string("WXYZ\0\0\0\0"
                                                  "12345678",
                                                  16));
    EXPECT_EQ(bytes.substr(0, page), std::string(page, '.'));
}

} // namespace
} // namespace cofferly::tablestore::test
