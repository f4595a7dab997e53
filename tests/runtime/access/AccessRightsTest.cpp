// The access-right checks, translock and getSafeDt.

#include "runtime/access/AccessRights.h"
#include "foundation/TableDictionary.h"
#include "runtime/Session.h"
#include "support/TestSession.h"
#include "tablestore/Table.h"

#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <fstream>
#include <iterator>

namespace cofferly::testing {
namespace {

using runtime::CanIoverride;
using runtime::CanIread;
using runtime::CanITransfer;
using runtime::CanIwrite;
using tablestore::FieldValue;

// Gives each test fresh, empty banks and wsecuser tables in its own data folder, opened in the
// session under their own names. A test adds rights records, sets the protection variables and
// then asks for the answers.
class Access : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"banks", "wsecuser"}) {
            // The handle that createTable returns is dropped at once, so that the session's own
            // open below is the one in use.
            TableDictionary::standard().createTable(t.dataFolder(), name).reset();
            t.session.tables.open(t.dataFolder() + name, name);
        }
    }
    // The new record stays the current one; MarkedRecordsDoNotCount relies on that when it deletes
    // without moving first.
    void right(int bankno, int user, bool r, bool w, bool x, bool o) {
        t.session.tables.table("wsecuser")
            .appendFrom({{"bankno", Decimal::fromInt(bankno)},
                         {"usercd", Decimal::fromInt(user)},
                         {"readflag", r},
                         {"writeflag", w},
                         {"transfers", x},
                         {"override", o}});
    }
    // The checks take no user as an argument: they find the switch and the user's number in these
    // session variables, so this must come before answers().
    void protection(bool on, int user) {
        t.session.vars.set("pwon", Value(on));
        t.session.vars.set("dbusercd", Value(user));
    }
    // Asks four separate questions in the order of RightsCase::expected. A table that cannot be
    // read therefore shows its message four times, once for each question.
    std::array<bool, 4> answers(int bankno) {
        const Decimal b = Decimal::fromInt(bankno);
        return {CanIread(t.session, b), CanIwrite(t.session, b), CanITransfer(t.session, b),
                CanIoverride(t.session, b)};
    }

    TestSession t;
};

struct RightsCase {
    // Becomes the last part of the test's name, so it may hold only letters, digits and
    // underscores and must differ between cases.
    const char* name;
    bool pwon;
    int user;
    int bankno;
    std::array<bool, 4> expected; // read, write, transfer, override
};

class RightsTable : public Access, public ::testing::WithParamInterface<RightsCase> {};

TEST_P(RightsTable, Answers) {
    const RightsCase& c = GetParam();
    right(5, 2, false, false, false, false); // user 2: nothing on account 5
    right(5, 3, true, true, false, false);   // user 3 (the owner): write, no override
    right(6, 2, true, false, true, true);    // user 2 on account 6
    // Another account's and another user's records must not answer.
    right(50, 2, false, false, false, false);
    right(5, 20, false, false, false, false);
    protection(c.pwon, c.user);
    EXPECT_EQ(answers(c.bankno), c.expected);
}

// With protection off the answer is the same with or without a record: all but override. With it
// on, a matching record gives its four flags as they are, and no matching record means full
// rights, override included. So user 2 gets nothing on account 5, the mixed flags on account 6,
// and everything on account 7, for which there is no record.
INSTANTIATE_TEST_SUITE_P(
    Cases, RightsTable,
    ::testing::Values(RightsCase{"OffIgnoresRecords", false, 2, 5, {true, true, true, false}},
                      RightsCase{"OffNoRecord", false, 1, 9, {true, true, true, false}},
                      RightsCase{"OnNoRecordFullRights", true, 1, 5, {true, true, true, true}},
                      RightsCase{"OnAllFlagsFalse", true, 2, 5, {false, false, false, false}},
                      RightsCase{"OnOwnerWithRecord", true, 3, 5, {true, true, false, false}},
                      RightsCase{"OnMixedFlags", true, 2, 6, {true, false, true, true}},
                      RightsCase{"OnOtherAccount", true, 2, 7, {true, true, true, true}}),
    [](const auto& tc) { return std::string(tc.param.name); });

TEST_F(Access, ProtectionOffTouchesNoTable) {
    // With the table closed, a look-up in it would raise a failure, as
    // MissingRightsTableFailsWithProtectionOn shows; plain answers prove that none was made.
    t.session.tables.close("wsecuser");
    protection(false, 1);
    EXPECT_EQ(answers(1), (std::array<bool, 4>{true, true, true, false}));
}

TEST_F(Access, ProtectionOnLeavesRightsSelected) {
    right(5, 2, true, false, false, false);
    protection(true, 2);
    // Selects another table first, so that finding wsecuser selected afterwards can only come from
    // the check itself.
    t.session.tables.select("banks");
    EXPECT_FALSE(CanIwrite(t.session, Decimal::fromInt(5)));
    EXPECT_EQ(t.session.tables.selected(), &t.session.tables.table("wsecuser"));
    std::string order = t.session.tables.table("wsecuser").order();
    // The order's name is compared without regard to case. The step through unsigned char is
    // needed because toupper is undefined for negative values.
    for (char& c : order)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(order, "BXUCD");
}

TEST_F(Access, MissingRightsTableFailsWithProtectionOn) {
    t.session.tables.close("wsecuser");
    protection(true, 2);
    try {
        CanIread(t.session, Decimal::fromInt(1));
        // Reached only if the check returns an answer; a missing table must raise a failure, not
        // count as no record.
        FAIL() << "no failure";
    } catch (const Failure& f) {
        EXPECT_EQ(f.number(), err::kAliasNotFound);
    }
}

// Rights records the index does not show must still count: another program
// may append or change a record without updating `wsecuser.cdx`. A rights
// table that cannot be read grants nothing and says why.
class RightsOnDisk : public Access {
protected:
    // The tests below edit the table's files directly. They close the table first, so that its
    // contents are on disk and no open handle works on the old bytes, and call reopen() before
    // asking for rights.
    std::string file(const char* ext) { return t.dataFolder() + "wsecuser." + ext; }
    static std::string readAll(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    static void writeAll(const std::string& path, const std::string& bytes) {
        std::ofstream(path, std::ios::binary | std::ios::trunc)
            .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    // Byte offset of field `name` in record `recno` of the table's bytes.
    static std::size_t fieldAt(const std::string& b, std::uint32_t recno, const char* name) {
        // Reads a two-byte number, low byte first. Without the unsigned casts a byte of 0x80 or
        // more would turn negative and spoil the sum.
        auto le16 = [&](std::size_t o) {
            return std::size_t(static_cast<unsigned char>(b[o])) |
                   std::size_t(static_cast<unsigned char>(b[o + 1])) << 8;
        };
        // Starts at 1 because each record of a dbf file begins with its deletion mark, before the
        // first field.
        std::size_t offset = 1;
        // Field descriptors are 32 bytes each, start at byte 32 and end with a carriage return.
        for (std::size_t d = 32; b[d] != '\r'; d += 32) {
            // The comparison respects case, so callers give the name in capitals, as the header
            // has it. Bytes 8 and 10 hold the lengths of the header and of one record; records
            // count from 1, so record 1 adds nothing to the header's length.
            if (std::string(b.c_str() + d) == name)
                return le16(8) + (recno - 1) * le16(10) + offset;
            // Byte 16 of a descriptor is the field's width; adding it moves on to the next field.
            offset += static_cast<unsigned char>(b[d + 16]);
        }
        // FAIL() would return without a value, which a function with a result cannot do, so the
        // failure is only recorded here.
        ADD_FAILURE() << "no field " << name;
        return 0;
    }
    void reopen() {
        t.session.tables.close("wsecuser");
        t.session.tables.open(t.dataFolder() + "wsecuser", "wsecuser");
    }
};

// Record 1 is in the saved index and record 2 is not. With the old index put back, user 2's
// refusal stands only in the table itself, and a search of the index alone would find no record
// and grant full rights.
TEST_F(RightsOnDisk, RecordAppendedWithoutTheIndexCounts) {
    right(5, 3, true, true, true, true);
    t.session.tables.close("wsecuser");
    const std::string oldIndex = readAll(file("cdx"));
    t.session.tables.open(t.dataFolder() + "wsecuser", "wsecuser");
    right(5, 2, false, false, false, false);
    t.session.tables.close("wsecuser");
    writeAll(file("cdx"), oldIndex); // the index as it was before the append
    reopen();
    protection(true, 2);
    EXPECT_EQ(answers(5), (std::array<bool, 4>{false, false, false, false}));
    protection(true, 3);
    EXPECT_EQ(answers(5), (std::array<bool, 4>{true, true, true, true}));
}

TEST_F(RightsOnDisk, RecordChangedBehindTheIndexCounts) {
    right(5, 9, false, false, false, false); // indexed as user 9
    t.session.tables.close("wsecuser");
    std::string bytes = readAll(file("dbf"));
    // The new text has the same six characters as the old, so no other byte moves. The index still
    // files the record under user 9.
    bytes.replace(fieldAt(bytes, 1, "USERCD"), 6, "     2");
    writeAll(file("dbf"), bytes);
    reopen();
    protection(true, 2);
    EXPECT_EQ(answers(5), (std::array<bool, 4>{false, false, false, false}));
    // The index still leads user 9 to this record, but the record now names user 2. User 9 thus
    // has no record, which means full rights.
    protection(true, 9);
    EXPECT_EQ(answers(5), (std::array<bool, 4>{true, true, true, true}));
}

TEST_F(RightsOnDisk, MarkedRecordsDoNotCount) {
    right(5, 2, false, false, false, false);
    // Deleting only marks the record; its false flags are still in the file. It must be passed
    // over, which leaves user 2 without a record and so with full rights.
    t.session.tables.table("wsecuser").deleteRecord();
    protection(true, 2);
    EXPECT_EQ(answers(5), (std::array<bool, 4>{true, true, true, true}));
}

TEST_F(RightsOnDisk, UnreadableRightsGrantNothing) {
    right(4, 2, true, true, true, true);
    t.session.tables.close("wsecuser");
    std::string bytes = readAll(file("dbf"));
    // These bytes are no number, so the account of this record cannot be told. It was written for
    // account 4 with every right, yet account 5 is refused below, since the record might have been
    // about any account.
    bytes.replace(fieldAt(bytes, 1, "BANKNO"), 6, std::string(6, '\xff'));
    writeAll(file("dbf"), bytes);
    reopen();
    protection(true, 2);
    for (int i = 0; i < 4; ++i)
        t.dialogs.expectContaining("The access rights could not be read, so account 5 is not "
                                   "available.");
    EXPECT_EQ(answers(5), (std::array<bool, 4>{false, false, false, false}));
    const auto boxes = t.dialogs.boxes();
    ASSERT_EQ(boxes.size(), 4u);
    EXPECT_EQ(boxes[0].style, platform::style::kStop);
    EXPECT_EQ(boxes[0].title, "Access rights");
}

TEST_F(Access, SafeDate) {
    auto& banks = t.session.tables.table("banks");
    banks.appendFrom({{"bankno", Decimal::fromInt(3)}, {"keepsafedt", Date::fromYmd(2025, 4, 30)}});
    banks.appendFrom({{"bankno", Decimal::fromInt(4)}});
    // Selects another table so that the check below shows getSafeDt itself selecting banks; it
    // also leaves banks on the record it found.
    t.session.tables.select("wsecuser");
    EXPECT_EQ(runtime::getSafeDt(t.session, Decimal::fromInt(3)), Date::fromYmd(2025, 4, 30));
    EXPECT_EQ(banks.number("bankno"), Decimal::fromInt(3));
    EXPECT_EQ(t.session.tables.selected(), &banks);
    // An account without a date and an account without a record both give the empty date, so a
    // caller cannot tell them apart.
    EXPECT_TRUE(runtime::getSafeDt(t.session, Decimal::fromInt(4)).isEmpty());
    EXPECT_TRUE(runtime::getSafeDt(t.session, Decimal::fromInt(99)).isEmpty());
}

// Adds three banks records, whose record numbers equal their account numbers, and an empty
// wflocklist in which granted locks are entered. It selects banks last, because translock works on
// the selected table.
class TransLock : public Access {
protected:
    void SetUp() override {
        Access::SetUp();
        auto& banks = t.session.tables.table("banks");
        for (int b = 1; b <= 3; ++b)
            banks.appendFrom({{"bankno", Decimal::fromInt(b)}});
        std::vector<tablestore::FieldDef> fields = {
            {"recnum", tablestore::FieldType::Numeric, 10, 0},
            {"tablename", tablestore::FieldType::Character, 10, 0}};
        t.session.tables.add(
            tablestore::createCursor("wflocklist", fields, {}, &t.session.tables.settings));
        t.session.tables.select("banks");
    }
    std::vector<std::pair<std::int64_t, std::string>> lockList() {
        auto& list = t.session.tables.table("wflocklist");
        std::vector<std::pair<std::int64_t, std::string>> rows;
        for (list.goTop(); !list.eof(); list.skip())
            rows.emplace_back(list.number("recnum").toInt(), list.trimmed("tablename"));
        return rows;
    }
};

TEST_F(TransLock, GrantedLockIsListed) {
    // Without a name in the call, the list entry takes its table name from this variable. The
    // second call below passes its own name, which goes into the list instead, although the record
    // locked is still one of banks.
    t.session.vars.set("tablename", Value("banks"));
    EXPECT_TRUE(runtime::translock(t.session, 2));
    auto& banks = t.session.tables.table("banks");
    EXPECT_EQ(banks.recNo(), 2u);
    EXPECT_EQ(t.session.vars.number("recnum"), Decimal::fromInt(2));
    EXPECT_TRUE(runtime::translock(t.session, 3, {{"tablename", std::string("BANKS2")}}));
    using Row = std::pair<std::int64_t, std::string>;
    EXPECT_EQ(lockList(), (std::vector<Row>{{2, "banks"}, {3, "BANKS2"}}));
}

TEST_F(TransLock, RefusedLockAddsNothing) {
    // Another user holds record 2: a second handle on the same file.
    auto other = tablestore::openTable(t.dataFolder() + "banks.dbf");
    ASSERT_TRUE(other->lockRecord(2));
    EXPECT_FALSE(runtime::translock(t.session, 2));
    // The move to the record happens even when the lock is refused.
    EXPECT_EQ(t.session.tables.table("banks").recNo(), 2u);
    EXPECT_TRUE(lockList().empty());
    other->unlockAll();
    EXPECT_TRUE(runtime::translock(t.session, 2));
    // One row, not two: the refused attempt left no trace in the list.
    EXPECT_EQ(lockList().size(), 1u);
}

TEST_F(TransLock, NoSelectedTableFails) {
    t.session.tables.closeAll();
    try {
        runtime::translock(t.session, 1);
        FAIL() << "no failure";
    } catch (const Failure& f) {
        // Having no table to lock in is a failure, unlike a lock held by someone else, which just
        // returns false.
        EXPECT_EQ(f.number(), 52);
    }
}

} // namespace
} // namespace cofferly::testing
