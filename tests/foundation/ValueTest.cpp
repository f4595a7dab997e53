/*
 * Pins down how Value keeps one kind of content at a time and how Array, the grid a Value can
 * refer to, stores its cells. Reads that may fail run inside failureNumber, which gives 0 when
 * nothing failed, so success and failure fit one expectation. The Value tests cover kinds, table
 * field conversion, object references and equality; the Array tests then cover subscripts,
 * resizing and sharing.
 */
#include "foundation/Value.h"
#include "support/FailureNumber.h"

#include <gtest/gtest.h>

#include <functional>

namespace cofferly {
namespace {

using cofferly::testing::failureNumber;

TEST(Value, EachKindReadsAsItselfAndEveryOtherReadIsTypeMismatch) {
    auto arr = std::make_shared<Array>(1, 1);
    QObject obj;
    struct Case {
        const char* name;
        Value value;
        Value::Kind kind;
    };
    const Case cases[] = {
        {"logical", Value(true), Value::Kind::Logical},
        {"number", Value(Decimal(1250, 2)), Value::Kind::Number},
        {"text", Value("abc"), Value::Kind::Text},
        {"date", Value(Date::fromYmd(2026, 12, 22)), Value::Kind::Date},
        {"date-time", Value(DateTime(Date::fromYmd(2026, 12, 22), 10, 30, 0)),
         Value::Kind::DateTime},
        {"object", Value(&obj), Value::Kind::Object},
        {"array", Value(ArrayRef(arr)), Value::Kind::Array},
    };
    const std::pair<Value::Kind, std::function<void(const Value&)>> reads[] = {
        {Value::Kind::Logical, [](const Value& v) { (void)v.logical(); }},
        {Value::Kind::Number, [](const Value& v) { (void)v.number(); }},
        {Value::Kind::Text, [](const Value& v) { (void)v.text(); }},
        {Value::Kind::Date, [](const Value& v) { (void)v.date(); }},
        {Value::Kind::DateTime, [](const Value& v) { (void)v.dateTime(); }},
        {Value::Kind::Object, [](const Value& v) { (void)v.object(); }},
        {Value::Kind::Array, [](const Value& v) { (void)v.array(); }},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.value.kind(), c.kind) << c.name;
        for (const auto& [kind, read] : reads) {
            const int n = failureNumber([&] { read(c.value); });
            // Only the matching reader may succeed. The "date" case gives 0 for the Date reader
            // and a type mismatch for the other six, DateTime included, so no read converts
            // quietly.
            EXPECT_EQ(n, kind == c.kind ? 0 : err::kTypeMismatch)
                << c.name << " read as kind " << int(kind);
        }
    }
    // 1250 with two decimals and 125 with one are both 12.5; the comparison goes by amount, not by
    // scale.
    EXPECT_EQ(Value(Decimal(1250, 2)).number(), Decimal(125, 1));
    EXPECT_EQ(Value("abc").text(), "abc");
    EXPECT_FALSE(Value().logical()); // a declared variable starts as false
}

TEST(Value, FieldValuesConvertBothWays) {
    const Date d = Date::fromYmd(2026, 1, 31);
    const DateTime dt(d, 23, 59, 58);
    const tablestore::FieldValue fields[] = {
        std::string("padded  "), Decimal(-1999, 2), d, dt, true, false};
    // The index printed on failure is the alternative the field holds, not its place in the list,
    // so both logicals print the same one.
    for (const tablestore::FieldValue& f : fields)
        EXPECT_EQ(Value::fromField(f).toField(), f) << "index " << f.index();

    // A null field reads as logical false.
    EXPECT_EQ(Value::fromField(tablestore::Null{}), Value(false));
    // Text keeps its padding both ways.
    EXPECT_EQ(Value::fromField(std::string("ab  ")).text(), "ab  ");

    // Objects and arrays have no field form, so the conversion has to fail instead of storing a
    // substitute.
    QObject obj;
    EXPECT_EQ(failureNumber([&] { (void)Value(&obj).toField(); }), err::kTypeMismatch);
    EXPECT_EQ(failureNumber([&] { (void)Value(std::make_shared<Array>(1, 1)).toField(); }),
              err::kTypeMismatch);
}

TEST(Value, ObjectReferenceReadsNullOnceTheObjectIsGone) {
    auto* obj = new QObject;
    Value v(obj);
    EXPECT_EQ(v.object(), obj);
    delete obj;
    EXPECT_EQ(v.object(), nullptr);
    // The kind outlives the object, so code holding such a value must test the pointer; the kind
    // alone does not show that the object still exists.
    EXPECT_TRUE(v.kind() == Value::Kind::Object);
}

TEST(Value, EqualityComparesKindAndContent) {
    EXPECT_EQ(Value(Decimal(100, 2)), Value(1)); // 1.00 == 1
    EXPECT_NE(Value(1), Value("1"));
    EXPECT_NE(Value(false), Value(0));
    EXPECT_NE(Value("a"), Value("a "));

    // Two separate arrays with the same cells are equal, so the comparison looks at content and
    // not at identity. One cell changed from false to true is enough to break it.
    auto a = std::make_shared<Array>(1, 2);
    auto b = std::make_shared<Array>(1, 2);
    a->at(1, 1) = Value("MAINFORM");
    b->at(1, 1) = Value("MAINFORM");
    EXPECT_EQ(Value(ArrayRef(a)), Value(ArrayRef(b)));
    b->at(1, 2) = Value(true);
    EXPECT_NE(Value(ArrayRef(a)), Value(ArrayRef(b)));
}

TEST(Array, OneBasedCellsStartFalseAndBadSubscriptsFail) {
    Array a(2, 3);
    EXPECT_EQ(a.cells.size(), 6u);
    EXPECT_EQ(a.at(2, 3), Value(false));
    a.at(1, 2) = Value("x");
    a.at(2, 1) = Value(7);
    // With three columns, cell (r, c) lies at (r - 1) * 3 + (c - 1): (1, 2) gives 1 and (2, 1)
    // gives 3.
    EXPECT_EQ(a.cells[1], Value("x")); // row-major
    EXPECT_EQ(a.cells[3], Value(7));
    // Each pair breaks one limit of the 2 by 3 array: row 0, row 3, column 0 and column 4.
    for (auto [r, c] : {std::pair{0, 1}, {3, 1}, {1, 0}, {1, 4}})
        EXPECT_NE(failureNumber([&] { (void)a.at(r, c); }), 0) << r << "," << c;

    // A list is one column: at(row) reads column 1.
    Array list(3, 1);
    list.at(3) = Value("last");
    EXPECT_EQ(list.at(3, 1), Value("last"));
}

TEST(Array, ResizeKeepsCellsByPosition) {
    Array a(2, 2);
    a.at(1, 1) = Value("a");
    a.at(1, 2) = Value("b");
    a.at(2, 1) = Value("c");
    a.at(2, 2) = Value("d");
    // Widening moves cells in the flat storage: (2, 1) goes from index 2 to index 3, so a plain
    // resize of the vector would put "c" in the wrong cell.
    a.resize(3, 3); // the registry gains its third column
    EXPECT_EQ(a.at(1, 1), Value("a"));
    EXPECT_EQ(a.at(1, 2), Value("b"));
    EXPECT_EQ(a.at(2, 1), Value("c"));
    EXPECT_EQ(a.at(2, 2), Value("d"));
    EXPECT_EQ(a.at(1, 3), Value(false));
    EXPECT_EQ(a.at(3, 3), Value(false));
    a.resize(1, 2); // cut back to the first row
    EXPECT_EQ(a.rows, 1);
    EXPECT_EQ(a.at(1, 2), Value("b"));
}

// Copying a Value copies the reference, not the cells, so a write through either copy shows in
// both.
TEST(Array, IsSharedByReferenceThroughValues) {
    Value v(std::make_shared<Array>(1, 1));
    Value copy = v;
    copy.array()->at(1) = Value("changed");
    EXPECT_EQ(v.array()->at(1), Value("changed"));
}

} // namespace
} // namespace cofferly
