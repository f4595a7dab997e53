// The append's short cuts: the keys worked out for the uniqueness check
// reach the tags only where they are the written record's keys; and writes
// on a mapped file (words and others) are seen at once by other
// descriptors, counted by the fault hook, and reach the file after another
// process cut it, wherever the cut lies (a writer must not take the mapping
// it reads through for the file: bytes past a cut are not the file's).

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

// Aligned words and other writes on a mapped file: other descriptors see
// them at once, and the fault hook sees every one.
TEST(MappedFileWrites, AreSeenAtOnceAndCountedByTheFaultHook) {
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

// Another process cut the file below the words of its header while it was
// mapped: the words are written where they belong.
TEST(MappedFileWrites, OnAPageCutOffReachTheFile) {
    TempFolder dir;
    const std::string path = dir.file("cut.bin");
    const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    writeAll(path, std::string(4 * page, '.'));
    const int code = waitFor(spawn([&] {
        PosixFile f;
        if (f.open(path, PosixFile::Access::ReadWrite) != 0 || !f.map())
            _exit(2);
        const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
        if (fd < 0 || ::ftruncate(fd, 0) != 0)
            _exit(2);
        ::close(fd);
        f.writeAt(8, "WXYZ", 4);
        f.writeAt(0, "12345678", 8);
        _exit(0);
    }));
    ASSERT_EQ(code, 0);
    EXPECT_EQ(readAll(path), "12345678WXYZ");
}

// Another process cut the file inside a page (a repair cutting an
// unfinished append): the mapping still shows that page, but its bytes past
// the new end are no longer the file's. The next append's record of 8 bytes
// (7 and the end marker) goes there and must reach the file, as its pwrite
// would, extending it.
TEST(MappedFileWrites, PastAnEndCutInsideAPageReachTheFile) {
    TempFolder dir;
    const std::string path = dir.file("tail.bin");
    const std::size_t end = 4096 + 96; // where the cut leaves the end marker
    writeAll(path, std::string(end + 200, '.'));
    PosixFile f;
    ASSERT_EQ(f.open(path, PosixFile::Access::ReadWrite), 0);
    ASSERT_TRUE(f.map());
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(end + 1)), 0);
    ::close(fd);
    f.writeAt(end, "RECORD7\x1A", 8);
    const std::string bytes = readAll(path);
    ASSERT_EQ(bytes.size(), end + 8);
    EXPECT_EQ(bytes.substr(end), "RECORD7\x1A");
}

// The same at the table: a handle opened while an unfinished append lay past
// the counted records, which a repair elsewhere then cut off; the handle's
// next record (7 bytes and the end marker, at an offset of whole words) is
// in the file, counted once, and holds what was appended.
TEST(AppendWords, ARecordAfterARepairCutIsInTheFile) {
    TempFolder dir;
    const std::string path = dir.file("short.dbf");
    createTable(path, {fieldDef("c", FieldType::Character, 6)}, {}).reset();
    const std::string head = readAll(path);
    const std::size_t headerLength = static_cast<unsigned char>(head[8]) |
                                     static_cast<std::size_t>(static_cast<unsigned char>(head[9]))
                                         << 8;
    std::uint32_t count = 0;
    {
        auto t = openTable(path, OpenMode::Shared);
        while ((headerLength + count * 7u) % 8 != 0) {
            t->appendFrom({{"c", std::string("r") + std::to_string(count)}});
            ++count;
        }
    }
    const std::size_t end = headerLength + count * 7u; // where the next record goes
    std::string bytes = readAll(path);
    ASSERT_EQ(bytes.size(), end + 1);
    writeAll(path, bytes.substr(0, end) + " LEFT1 LEFT2\x1A"); // written, never counted
    auto t = openTable(path, OpenMode::Shared);
    {
        const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC); // the repair elsewhere
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(end)), 0);
        ASSERT_EQ(::pwrite(fd, "\x1A", 1, static_cast<off_t>(end)), 1);
        ::close(fd);
    }
    t->appendFrom({{"c", std::string("NEWREC")}});
    t.reset();
    bytes = readAll(path);
    ASSERT_EQ(bytes.size(), end + 8);
    EXPECT_EQ(bytes.substr(end), " NEWREC\x1A");
    t = openTable(path, OpenMode::Shared);
    ASSERT_EQ(t->recCount(), count + 1);
    t->go(count + 1);
    EXPECT_EQ(t->text("c"), "NEWREC");
}

} // namespace
} // namespace cofferly::tablestore::test
