// Work-area behaviour, the same for DBF tables and work tables (cursors):
// positions, deleted records, orders, seeks and writes that keep tags right.

#include "TestSupport.h"
#include "support/FailureNumber.h"

#include "tablestore/table/DbfTable.h"

#include <gtest/gtest.h>

namespace cofferly::tablestore::test {
namespace {

using cofferly::testing::failureNumber;

enum class Kind { Cursor, Dbf };

// Each TEST_P body runs once per Kind on a table from make(), so an expectation written here has
// to hold for both kinds of storage. Where a test needs something only DBF tables have, it has to
// ask for the type first.
class WorkArea : public ::testing::TestWithParam<Kind> {
protected:
    std::unique_ptr<Table> make(const std::vector<FieldDef>& fields,
                                const std::vector<TagDef>& tags = {}) {
        if (GetParam() == Kind::Cursor)
            return createCursor("wf", fields, tags);
        // The counter gives each table of a test its own file name, starting at t1.dbf, so a
        // second make() can't collide with the first.
        return createTable(m_dir.file("t" + std::to_string(++m_n) + ".dbf"), fields, tags);
    }

    // bankstat-like: statements of accounts, keyed str(bankno)+str(statno).
    std::unique_ptr<Table> statements() {
        auto t = make({fieldDef("bankno", FieldType::Numeric, 10),
                       fieldDef("statno", FieldType::Numeric, 6),
                       fieldDef("statref", FieldType::Character, 20)},
                      {tagDef("BxSno", "STR(bankno)+STR(statno)"),
                       tagDef("laststatno", "STR(bankno)+STR(statno)", true)});
        // Record numbers follow this order, and the tests below rely on them: 1 is 1/1, 2 is 2/1,
        // 3 is 1/2, 4 is 2/2, 5 is 1/3, 6 is 3/1 and 7 is 2/3. Adding or moving a row changes the
        // expected lists.
        const int rows[][2] = {{1, 1}, {2, 1}, {1, 2}, {2, 2}, {1, 3}, {3, 1}, {2, 3}};
        for (const auto& r : rows)
            t->appendFrom({{"bankno", Decimal::fromInt(r[0])},
                           {"statno", Decimal::fromInt(r[1])},
                           {"statref", std::to_string(r[0]) + "/" + std::to_string(r[1])}});
        return t;
    }

    // Collects record numbers in the current order and under the current setting for deleted
    // records. It leaves the table at eof, so a caller that needs a position must set it again.
    static std::vector<std::uint32_t> walk(Table& t) {
        std::vector<std::uint32_t> out;
        for (t.goTop(); !t.eof(); t.skip())
            out.push_back(t.recNo());
        return out;
    }
    // The loop has to test bof, because a step back from the first visible record leaves recNo on
    // that record. The eof test covers a table with no record to stand on.
    static std::vector<std::uint32_t> walkBack(Table& t) {
        std::vector<std::uint32_t> out;
        for (t.goBottom(); !t.bof() && !t.eof(); t.skip(-1))
            out.push_back(t.recNo());
        return out;
    }

    TempFolder m_dir;
    int m_n = 0;
};

TEST_P(WorkArea, EmptyTableIsAtEofAndBof) {
    auto t = make({fieldDef("name", FieldType::Character, 10)});
    t->goTop();
    EXPECT_TRUE(t->eof());
    EXPECT_TRUE(t->bof());
    // At eof recNo is the record count plus one, which is 1 for an empty table.
    EXPECT_EQ(t->recNo(), 1u);
    EXPECT_EQ(t->recCount(), 0u);
    t->skip(-1);
    EXPECT_TRUE(t->eof());
    // Blank values of each type at eof.
    EXPECT_EQ(t->text("name"), std::string(10, ' '));
}

TEST_P(WorkArea, RecordOrderSkipsHiddenRecordsAndKeepsNumbers) {
    auto t = make({fieldDef("n", FieldType::Numeric, 3)});
    for (int i = 1; i <= 6; ++i)
        t->appendFrom({{"N", Decimal::fromInt(i)}});
    // Marks the first, a middle and the last record, so hiding is tried at both ends and between
    // visible neighbours.
    for (std::uint32_t r : {1u, 3u, 6u}) {
        t->go(r);
        t->deleteRecord();
    }
    EXPECT_EQ(walk(*t), (std::vector<std::uint32_t>{2, 4, 5}));
    EXPECT_EQ(walkBack(*t), (std::vector<std::uint32_t>{5, 4, 2}));
    // Marked records still count; only walking passes them over.
    EXPECT_EQ(t->recCount(), 6u);

    // Past the end: eof at count + 1; back from there: the last visible one.
    t->go(5);
    // Record 6 is marked, so one step from 5 finds nothing visible and ends at eof, at 6 + 1 = 7.
    t->skip();
    EXPECT_TRUE(t->eof());
    EXPECT_EQ(t->recNo(), 7u);
    t->skip(-1);
    EXPECT_EQ(t->recNo(), 5u);
    // Before the first: bof, standing on the first visible record.
    t->go(2);
    t->skip(-1);
    EXPECT_TRUE(t->bof());
    EXPECT_FALSE(t->eof());
    EXPECT_EQ(t->recNo(), 2u);
    // Steps count visible records only: from 2 the two steps land on 4 and 5, and the marked 3
    // uses up none of them.
    t->skip(2);
    EXPECT_EQ(t->recNo(), 5u);

    // Seeing marked records for a moment, then hiding them again.
    {
        // The setting lasts as long as this object, so the inner block ends the view of marked
        // records before the next walk.
        ShowDeleted all(*t);
        EXPECT_EQ(walk(*t), (std::vector<std::uint32_t>{1, 2, 3, 4, 5, 6}));
    }
    EXPECT_EQ(walk(*t), (std::vector<std::uint32_t>{2, 4, 5}));
    // go() reaches a marked record; recall brings it back.
    t->go(3);
    EXPECT_TRUE(t->deleted());
    t->recall();
    EXPECT_EQ(walk(*t), (std::vector<std::uint32_t>{2, 3, 4, 5}));
}

// One pass in record order sees what a walk in record order sees, across
// the blocks it copies records in (5,000 records of 30 bytes are several),
// reads each field type the walk reads, stops when told, and leaves the
// position where it was.
TEST_P(WorkArea, OnePassSeesWhatTheWalkSees) {
    auto t = make({fieldDef("amount", FieldType::Numeric, 12, 2), fieldDef("when", FieldType::Date),
                   fieldDef("code", FieldType::Character, 8), fieldDef("n", FieldType::Integer)});
    const std::uint32_t rows = 5000;
    // The amounts run from -2498.63 at record 1 to 4350.00 at record 5000 and change sign between
    // 1824 (-1.12) and 1825 (0.25), so both signs are decoded.
    for (std::uint32_t i = 1; i <= rows; ++i)
        t->appendFrom({{"amount", Decimal(static_cast<std::int64_t>(i) * 137 - 250000, 2)},
                       {"when", Date::fromYmd(2020, 1, 1).addDays(static_cast<int>(i))},
                       {"code", "c" + std::to_string(i % 97)},
                       {"n", Decimal::fromInt(i)}});
    // Marks the first record, two neighbours in the middle and the last but one, which leaves 4996
    // visible.
    for (std::uint32_t r : {1u, 1771u, 1772u, 4999u}) {
        t->go(r);
        t->deleteRecord();
    }
    struct Seen {
        std::uint32_t recno;
        Decimal amount, n;
        Date when;
        std::string code;
        bool operator==(const Seen&) const = default;
    };
    // A ScanRecord is asked by field position, counted from 0 in the order given to make(), while
    // the walk asks by name. Reordering the fields above means changing these numbers.
    const int amount = 0, when = 1, code = 2, n = 3;
    const auto byWalk = [&] {
        std::vector<Seen> out;
        for (t->goTop(); !t->eof(); t->skip())
            out.push_back({t->recNo(), t->number("amount"), t->number("n"), t->date("when"),
                           t->text("code")});
        return out;
    };
    const auto byPass = [&] {
        std::vector<Seen> out;
        // The text is copied into a std::string because the collected rows are used after the
        // callback has returned. The callback also checks that the generic value() agrees with the
        // typed number(), and returns true to go on to the next record.
        t->scan([&](const ScanRecord& r) {
            out.push_back({r.recNo(), r.number(amount), r.number(n), r.date(when),
                           std::string(r.bytes(code))});
            EXPECT_EQ(std::get<Decimal>(r.value(amount)), r.number(amount));
            return true;
        });
        return out;
    };
    EXPECT_EQ(byPass().size(), rows - 4);
    EXPECT_TRUE(byPass() == byWalk());
    {
        ShowDeleted all(*t);
        // The pass follows the deleted setting just as the walk does: all 5000 records appear
        // here, and 4 fewer outside this block.
        EXPECT_EQ(byPass().size(), rows);
        EXPECT_TRUE(byPass() == byWalk());
    }
    // Where the system refuses the mapping, blocks are read with pread.
    if (auto* d = dynamic_cast<DbfTable*>(t.get())) {
        // The cast gives null for a table that isn't a DbfTable, so this part is left out there.
        // The mapping is turned on again afterwards for the rest of the test.
        d->useMapping(false);
        EXPECT_TRUE(byPass() == byWalk());
        d->useMapping(true);
    }

    t->go(42);
    std::vector<std::uint32_t> firstThree;
    // Returning false ends the pass. The third push makes the size 3, so exactly three records are
    // seen, and they start at 2 because record 1 is marked.
    t->scan([&](const ScanRecord& r) {
        firstThree.push_back(r.recNo());
        return firstThree.size() < 3;
    });
    EXPECT_EQ(firstThree, (std::vector<std::uint32_t>{2, 3, 4}));
    EXPECT_EQ(t->recNo(), 42u);
    EXPECT_EQ(t->number("n"), Decimal::fromInt(42));

    // A number asked of a text field, a field that does not exist.
    const auto failureOf = [&](const std::function<void(const ScanRecord&)>& ask) {
        try {
            t->scan([&](const ScanRecord& r) {
                ask(r);
                return false;
            });
        } catch (const Failure& f) {
            return f.number();
        }
        return 0;
    };
    EXPECT_EQ(failureOf([&](const ScanRecord& r) { (void)r.number(code); }), err::kTypeMismatch);
    EXPECT_EQ(failureOf([&](const ScanRecord& r) { (void)r.date(amount); }), err::kTypeMismatch);
    // The table has fields 0 to 3, so position 9 names none of them.
    EXPECT_EQ(failureOf([&](const ScanRecord& r) { (void)r.number(9); }), err::kVariableNotFound);
}

TEST_P(WorkArea, TagOrderAndPartialSeekOnCompoundKeys) {
    auto t = statements();
    t->setOrder("bxsno");
    EXPECT_EQ(t->order(), "BXSNO"); // tag names are upper case
    // In key order the rows are 1/1, 1/2, 1/3, 2/1, 2/2, 2/3 and 3/1, which are records 1, 3, 5,
    // 2, 4, 7 and 6.
    EXPECT_EQ(walk(*t), (std::vector<std::uint32_t>{1, 3, 5, 2, 4, 7, 6}));
    EXPECT_EQ(walkBack(*t), (std::vector<std::uint32_t>{6, 7, 4, 2, 5, 3, 1}));

    // A search with the first part finds the account's first statement.
    EXPECT_TRUE(t->seek(str(Decimal::fromInt(2))));
    EXPECT_EQ(t->recNo(), 2u);
    EXPECT_TRUE(t->seek(str(Decimal::fromInt(2)) + str(Decimal::fromInt(3))));
    EXPECT_EQ(t->recNo(), 7u);
    // Steps follow the tag, so after 2/3 in record 7 comes 3/1 in record 6, although its record
    // number is lower.
    t->skip();
    EXPECT_EQ(t->recNo(), 6u);

    // Descending tag: the account's highest statement, though account 3 exists.
    t->setOrder("laststatno");
    EXPECT_TRUE(t->seek(str(Decimal::fromInt(2))));
    // The descending tag holds 3/1, 2/3, 2/2, 2/1 and then account 1. The first entry starting
    // with account 2 is therefore 2/3, record 7.
    EXPECT_EQ(t->recNo(), 7u);
    EXPECT_TRUE(t->seek(str(Decimal::fromInt(1))));
    EXPECT_EQ(t->recNo(), 5u);
    EXPECT_EQ(t->number("statno"), Decimal::fromInt(3));
    t->skip();
    EXPECT_EQ(t->number("statno"), Decimal::fromInt(2));

    // setOrder keeps the record; "" is record order again.
    t->go(4);
    t->setOrder("");
    EXPECT_EQ(t->recNo(), 4u);
    // In record order 5 follows 4. Under the descending tag the next one would have been 2/1,
    // record 2, so this shows the tag is no longer in use.
    t->skip();
    EXPECT_EQ(t->recNo(), 5u);
}

TEST_P(WorkArea, NearSearchAndExactCompare) {
    auto t = make({fieldDef("name", FieldType::Character, 8)}, {tagDef("name", "name")});
    // Records 1 to 4 in this order; the tag sorts them as APPLE, BAN, BANANA, CHERRY, which is 1,
    // 4, 2, 3.
    for (const char* n : {"APPLE", "BANANA", "CHERRY", "BAN"})
        t->appendFrom({{"name", std::string(n)}});
    t->setOrder("name");

    struct Case {
        const char* key;
        bool exact;
        bool near;
        bool found;
        std::uint32_t recno; // 0 = eof
    };
    const Case cases[] = {
        {"BAN", false, false, true, 4},     // the shorter key sorts first
        {"BANA", false, false, true, 2},    // prefix match
        {"BANA", true, false, false, 0},    // exact: no record is "BANA"
        {"BANANA  ", true, false, true, 2}, // exact ignores trailing blanks
        {"BANANAS", false, false, false, 0},
        {"BANANAS", false, true, false, 3}, // near: the next key, CHERRY
        {"ZEBRA", false, true, false, 0},   // near past the last key: eof
        {"A", false, false, true, 1},
        {"BANANA    X", false, false, false, 0}, // longer than the key
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // The settings stay on the table between seeks, so each case sets both instead of
        // inheriting them from the case before.
        t->settings().exactCompare = c.exact;
        t->settings().nearSearch = c.near;
        EXPECT_EQ(t->seek(std::string_view(c.key)), c.found);
        // found() must repeat what seek() returned. With near search on, a miss can still stand on
        // a record, so eof alone doesn't tell a hit from a miss.
        EXPECT_EQ(t->found(), c.found);
        if (c.recno == 0) {
            EXPECT_TRUE(t->eof());
        } else {
            ASSERT_FALSE(t->eof());
            EXPECT_EQ(t->recNo(), c.recno);
        }
    }
    // found() is reset by the next move.
    t->settings().exactCompare = false;
    EXPECT_TRUE(t->seek(std::string_view("CH")));
    t->skip(-1);
    EXPECT_FALSE(t->found());
}

TEST_P(WorkArea, DeletedRecordsTakePartInNoSearch) {
    auto t = statements();
    t->setOrder("laststatno");
    ASSERT_TRUE(t->seek(str(Decimal::fromInt(1))));
    t->deleteRecord(); // statement 1/3
    // With 1/3 marked, the descending tag's next entry for account 1 is 1/2, so the same search
    // now lands on statement 2.
    EXPECT_TRUE(t->seek(str(Decimal::fromInt(1))));
    EXPECT_EQ(t->number("statno"), Decimal::fromInt(2));
    // Every record of an account marked: the seek misses (near: next account).
    t->settings().nearSearch = true;
    t->setOrder("BxSno");
    ASSERT_TRUE(t->seek(str(Decimal::fromInt(3))));
    t->deleteRecord();
    EXPECT_FALSE(t->seek(str(Decimal::fromInt(3))));
    // Account 3 has the highest key, so even a near search finds no visible record after it.
    EXPECT_TRUE(t->eof());
    // The marked 1/3 is no match although its key is the one asked for. The next visible key is
    // 2/1, so seek answers false and stands on record 2.
    EXPECT_FALSE(t->seek(str(Decimal::fromInt(1)) + str(Decimal::fromInt(3))));
    EXPECT_EQ(t->recNo(), 2u); // near: account 2's first statement
}

TEST_P(WorkArea, NumericDateAndForTags) {
    auto t = make({fieldDef("bankno", FieldType::Numeric, 4), fieldDef("effdt", FieldType::Date),
                   fieldDef("active", FieldType::Logical)},
                  {tagDef("bankno", "bankno"), tagDef("effdt", "effdt"),
                   tagDef("live", "bankno", false, "active")});
    // Records 1 to 4 hold 30, -5, 12 and 7. Sorted by value they are -5, 7, 12 and 30, records 2,
    // 4, 3 and 1, so the negative number must come first.
    const int nos[] = {30, -5, 12, 7};
    // The dates are 10, 13, 16 and 19 January, and only records 1 and 3 are active, so the "live"
    // tag begins with two entries.
    for (int i = 0; i < 4; ++i)
        t->appendFrom({{"bankno", Decimal::fromInt(nos[i])},
                       {"effdt", cofferly::Date::fromYmd(2024, 1, 10 + 3 * i)},
                       {"active", i % 2 == 0}});
    t->setOrder("bankno");
    EXPECT_EQ(walk(*t), (std::vector<std::uint32_t>{2, 4, 3, 1}));
    EXPECT_TRUE(t->seek(FieldValue(Decimal::fromInt(12))));
    EXPECT_EQ(t->recNo(), 3u);
    EXPECT_TRUE(t->seek(FieldValue(Decimal(120, 1)))); // 12.0 is the same number
    t->settings().nearSearch = true;
    // No key is 8, so near search stops at the next higher one, 12 in record 3, and still answers
    // false.
    EXPECT_FALSE(t->seek(FieldValue(Decimal::fromInt(8))));
    EXPECT_EQ(t->recNo(), 3u);

    t->setOrder("effdt");
    EXPECT_TRUE(t->seek(FieldValue(cofferly::Date::fromYmd(2024, 1, 16))));
    EXPECT_EQ(t->recNo(), 3u);
    EXPECT_THROW(t->seek(std::string_view("20240116")), Failure); // a date tag takes a date

    t->setOrder("live");
    // Only the active records appear, ordered by bankno: 12 in record 3, then 30 in record 1.
    EXPECT_EQ(walk(*t), (std::vector<std::uint32_t>{3, 1}));
    // A record leaving and entering the FOR condition moves in and out.
    t->go(1);
    // The tag's key, bankno, doesn't change here. Only its FOR condition does, so a replace must
    // check the condition as well as the key.
    t->replace("active", false);
    t->go(2);
    t->replace("active", true);
    EXPECT_EQ(walk(*t), (std::vector<std::uint32_t>{2, 3}));
}

TEST_P(WorkArea, ReplaceMovesTheRecordInItsTags) {
    auto t = statements();
    t->setOrder("BxSno");
    t->go(6); // account 3
    // Changes the first part of the key from 3 to 0, so record 6 has to move from the end of the
    // tag to its start. An old entry left behind would show up twice in the walk.
    t->replace("bankno", Decimal::fromInt(0));
    EXPECT_EQ(walk(*t), (std::vector<std::uint32_t>{6, 1, 3, 5, 2, 4, 7}));
    EXPECT_TRUE(t->seek(str(Decimal::fromInt(0))));
    // The statref text was not replaced, so "3/1" shows that the seek found the moved record
    // itself.
    EXPECT_EQ(t->trimmed("statref"), "3/1");
}

TEST_P(WorkArea, FieldsByNameAndAppendFromValues) {
    auto t =
        make({fieldDef("bankno", FieldType::Numeric, 5), fieldDef("active", FieldType::Logical),
              fieldDef("note", FieldType::Memo), fieldDef("amount", FieldType::Numeric, 10, 2),
              fieldDef("when", FieldType::DateTime), fieldDef("cash", FieldType::Currency)});
    EXPECT_EQ(t->fieldIndex("BANKNO"), 0);
    EXPECT_EQ(t->fieldIndex("Amount"), 3);
    // Asking for the index of an unknown name gives -1, while reading a value by that name throws.
    EXPECT_EQ(t->fieldIndex("nosuch"), -1);
    try {
        (void)t->text("nosuch");
        ADD_FAILURE() << "no failure";
    } catch (const Failure& f) {
        EXPECT_EQ(f.number(), err::kVariableNotFound);
        EXPECT_NE(f.message().find("nosuch"), std::string::npos);
    }
    // Names match without regard to case, and a value for a field the table lacks is dropped
    // without a failure. Fields that get no value start blank.
    t->appendFrom({{"BankNo", Decimal::fromInt(4)},
                   {"unknown", std::string("ignored")},
                   {"note", std::string("Grüße, 50 €")},
                   {"cash", Decimal(12345, 2)}});
    EXPECT_EQ(t->number("bankno"), Decimal::fromInt(4));
    EXPECT_FALSE(t->logical("active"));            // logicals default to false
    EXPECT_EQ(t->number("amount"), Decimal(0, 2)); // numbers to zero
    EXPECT_EQ(t->text("note"), "Grüße, 50 €");     // memo through the code page
    EXPECT_EQ(t->number("cash"), Decimal(12345, 2));
    EXPECT_TRUE(t->dateTime("when").isEmpty());

    // A leap day with 250 milliseconds checks that neither the date nor the part of a second is
    // lost when stored.
    const cofferly::DateTime when(cofferly::Date::fromYmd(2024, 2, 29), 13, 45, 30, 250);
    t->replace("when", when);
    t->replace("amount", Decimal(-123456, 2));
    t->replace("note", std::string("second value, longer than the first one by some way"));
    t->goTop();
    EXPECT_EQ(t->dateTime("when"), when);
    EXPECT_EQ(t->number("amount"), Decimal(-123456, 2));
    EXPECT_EQ(t->text("note"), "second value, longer than the first one by some way");

    // Wrong types and numbers that do not fit fail; the record is unchanged.
    struct Bad {
        const char* field;
        FieldValue v;
        int number;
    };
    // 123456 needs six digits and bankno is 5 wide, so it overflows instead of being cut. Null is
    // refused as a wrong type because amount was not defined as nullable.
    const Bad bad[] = {{"bankno", std::string("x"), err::kTypeMismatch},
                       {"active", Decimal::fromInt(1), err::kTypeMismatch},
                       {"bankno", Decimal::fromInt(123456), err::kNumericOverflow},
                       {"amount", Null{}, err::kTypeMismatch}};
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.field);
        try {
            t->replace(b.field, b.v);
            ADD_FAILURE() << "no failure";
        } catch (const Failure& f) {
            EXPECT_EQ(f.number(), b.number);
        }
    }
    // Two of the cases above tried to write bankno, so the old 4 shows that a refused replace
    // stored nothing.
    EXPECT_EQ(t->number("bankno"), Decimal::fromInt(4));
}

TEST_P(WorkArea, CandidateTagRefusesDuplicates) {
    TagDef cand = tagDef("bankno", "bankno");
    // A candidate tag refuses a second record with the same key, unlike the unique tag tested
    // further down, which accepts the record and leaves it out of the order.
    cand.candidate = true;
    auto t = make({fieldDef("bankno", FieldType::Numeric, 5)}, {cand});
    t->appendFrom({{"bankno", Decimal::fromInt(1)}});
    t->appendFrom({{"bankno", Decimal::fromInt(2)}});
    try {
        t->appendFrom({{"bankno", Decimal::fromInt(1)}});
        ADD_FAILURE() << "no failure";
    } catch (const Failure& f) {
        EXPECT_EQ(f.number(), err::kUniquenessViolated);
    }
    // The refused append must leave no record behind, so the count stays at the two good ones.
    EXPECT_EQ(t->recCount(), 2u);
    t->go(2);
    EXPECT_THROW(t->replace("bankno", Decimal::fromInt(1)), Failure);
    t->replace("bankno", Decimal::fromInt(2)); // its own key is no duplicate
    EXPECT_EQ(t->number("bankno"), Decimal::fromInt(2));
}

TEST_P(WorkArea, AutoincrementAndErrors) {
    FieldDef id = fieldDef("id", FieldType::Integer);
    id.autoinc = true;
    auto t = make({id, fieldDef("name", FieldType::Character, 5)});
    t->appendBlank();
    t->appendFrom({{"id", Decimal::fromInt(99)}, {"name", std::string("b")}});
    // The supplied 99 is not used: the field takes the next number, 2, after the blank record's 1.
    // The new record is also the current one, so it can be read without a move.
    EXPECT_EQ(t->number("id"), Decimal::fromInt(2));
    t->go(1);
    EXPECT_EQ(t->number("id"), Decimal::fromInt(1));

    // skip() may stand one past the last record, but go() accepts only 1 to the record count,
    // which is 2 here.
    EXPECT_EQ(failureNumber([&] { t->go(3); }), err::kIndexProblem);
    EXPECT_EQ(failureNumber([&] { t->go(0); }), err::kIndexProblem);
    EXPECT_EQ(failureNumber([&] { t->seek(std::string_view("a")); }), err::kNoOrder);
    EXPECT_EQ(failureNumber([&] { t->setOrder("nosuch"); }), err::kTagNotFound);
    t->goBottom();
    // Steps off the last record to eof, where replace has no record to write and must fail.
    t->skip();
    EXPECT_EQ(failureNumber([&] { t->replace("name", std::string("x")); }), err::kIndexProblem);
}

TEST_P(WorkArea, UniqueTagShowsOneRecordPerKey) {
    TagDef uniq = tagDef("code", "code");
    uniq.unique = true;
    auto t = make({fieldDef("code", FieldType::Character, 4)}, {uniq});
    for (const char* c : {"B", "A", "B", "C", "A"})
        t->appendFrom({{"code", std::string(c)}});
    t->setOrder("code");
    // Records 1 to 5 hold B, A, B, C and A. The tag shows the first record of each key: 2 for A, 1
    // for B and 4 for C.
    EXPECT_EQ(walk(*t), (std::vector<std::uint32_t>{2, 1, 4}));
    // The record that stood for "B" takes another key: the next "B" stands in.
    t->go(1);
    // Once record 1 becomes "D", key B would vanish from the tag unless record 3, left out until
    // now, were entered. The order becomes A 2, B 3, C 4, D 1.
    t->replace("code", std::string("D"));
    EXPECT_EQ(walk(*t), (std::vector<std::uint32_t>{2, 3, 4, 1}));
}

// The lambda ends each test's name in Cursor or Dbf instead of a bare index, so a failure shows
// which storage it happened on.
INSTANTIATE_TEST_SUITE_P(Both, WorkArea, ::testing::Values(Kind::Cursor, Kind::Dbf),
                         [](const auto& tp) {
                             return tp.param == Kind::Cursor ? "Cursor" : "Dbf";
                         });

TEST(Cursor, NamesAreUniqueAndTagsUseTheEvaluator) {
    auto a = createCursor("wfAccounts",
                          {fieldDef("moneycode1", FieldType::Character, 3),
                           fieldDef("bank_desc", FieldType::Character, 20)},
                          {tagDef("MCDxDESC", "moneycode1+bank_desc")});
    auto b = createCursor("wfAccounts", {fieldDef("x", FieldType::Character, 3)});
    EXPECT_TRUE(a->isCursor());
    // Both cursors were created under one name, so only their paths keep them apart.
    EXPECT_NE(a->path(), b->path());
    EXPECT_EQ(a->alias(), "wfAccounts");
    a->appendFrom({{"moneycode1", std::string("GBP")}, {"bank_desc", std::string("Savings")}});
    a->appendFrom({{"moneycode1", std::string("EUR")}, {"bank_desc", std::string("Travel")}});
    a->appendFrom({{"moneycode1", std::string("GBP")}, {"bank_desc", std::string("Current")}});
    a->setOrder("MCDxDESC");
    std::vector<std::string> order;
    for (a->goTop(); !a->eof(); a->skip())
        order.push_back(a->trimmed("bank_desc"));
    // The joined keys start EURTravel, GBPCurrent and GBPSavings, so the rows sort by currency
    // first and then by description.
    EXPECT_EQ(order, (std::vector<std::string>{"Travel", "Current", "Savings"}));
    // The search runs across the field border: moneycode1 fills its 3 characters, so the S is
    // compared with the first letter of bank_desc and matches Savings.
    EXPECT_TRUE(a->seek(std::string_view("GBPS")));
}

} // namespace
} // namespace cofferly::tablestore::test
