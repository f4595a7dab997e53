// Tables written by other programs read exactly as their reference CSV files
// and header summaries give them.

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>

namespace cofferly::tablestore::test {
namespace {

// A value as the reference CSV files write it.
std::string csvText(const Table& t, int i) {
    // The form depends on the field's type, not only on the kind of value held: Numeric, Currency
    // and Integer all arrive as a Decimal but are written with the field's decimals, four and
    // none.
    const FieldDef& f = t.fields()[static_cast<std::size_t>(i)];
    FieldValue v = t.value(i);
    // Null has to be handled before the switch, since std::get throws when the variant holds
    // another alternative. It gives the same empty text as an empty date.
    if (std::holds_alternative<Null>(v))
        return "";
    switch (f.type) {
    case FieldType::Character:
    case FieldType::Varchar:
    case FieldType::Memo: { // the reference reader trims text on both sides
        std::string s = std::get<std::string>(v);
        // Only spaces are trimmed. For "  ab " the first kept position is 2 and the last is 3, so
        // two characters remain; text of nothing but spaces gives npos and so an empty string.
        const std::size_t a = s.find_first_not_of(' ');
        return a == std::string::npos ? std::string()
                                      : s.substr(a, s.find_last_not_of(' ') - a + 1);
    }
    case FieldType::Numeric:
    case FieldType::Float:
        return std::get<Decimal>(v).toString(f.decimals);
    case FieldType::Currency:
        return std::get<Decimal>(v).toString(4);
    case FieldType::Integer:
        return std::get<Decimal>(v).toString(0);
    case FieldType::Double:
        return f.decimals > 0 ? std::get<Decimal>(v).toString(f.decimals)
                              : std::get<Decimal>(v).normalized().toString();
    case FieldType::Date: {
        auto d = std::get<cofferly::Date>(v);
        if (d.isEmpty())
            return "";
        char buf[16];
        // Day comes first: 4 July 1996 is written 04/07/1996.
        std::snprintf(buf, sizeof buf, "%02d/%02d/%04d", d.day(), d.month(), d.year());
        return buf;
    }
    case FieldType::DateTime: {
        auto d = std::get<cofferly::DateTime>(v);
        if (d.isEmpty())
            return "";
        char buf[32];
        std::snprintf(buf, sizeof buf, "%02d/%02d/%04d %s", d.date().day(), d.date().month(),
                      d.date().year(), d.timeText().c_str());
        return buf;
    }
    case FieldType::Logical:
        return std::get<bool>(v) ? "T" : "F";
    default:
        return std::get<std::string>(v);
    }
}

struct Summary {
    std::string name;
    char type;
    int width;
    int decimals;
};

// Reads the field list of a summary file: everything up to the line of dashes is skipped, then
// each line gives name, type, width and decimals separated by white space.
std::vector<Summary> readSummary(const fs::path& p) {
    std::vector<Summary> out;
    std::istringstream in(readAll(p.string()));
    std::string line;
    bool inFields = false;
    while (std::getline(in, line)) {
        // With a start position of 0, rfind can match only at the beginning of the line, so this
        // is a prefix test.
        if (line.rfind("-----", 0) == 0) {
            inFields = true;
            continue;
        }
        if (!inFields)
            continue;
        std::istringstream ls(line);
        Summary s{};
        std::string type;
        // A line that lacks one of the four columns, or has text where a number belongs, fails the
        // extraction and is dropped without an error. Where it succeeds, type holds at least one
        // character, so type[0] is valid.
        if (ls >> s.name >> type >> s.width >> s.decimals)
            out.push_back({s.name, type[0], s.width, s.decimals});
    }
    return out;
}

struct CsvCase {
    const char* table;
    std::uint32_t records;
    // Record numbers here count from 1.
    std::vector<std::uint32_t> deleted; // records whose deletion byte is '*'
    std::size_t trailingRows = 0;       // rows after the records that are no records
};

class ReaderFixture : public ::testing::TestWithParam<CsvCase> {};

// Checks one table in two stages: the field definitions against the summary, where there is one,
// then each record in record order against the CSV row at the same position, with its deletion
// mark.
TEST_P(ReaderFixture, ValuesMatchReferenceCsv) {
    REQUIRE_FIXTURE("reader-tests");
    const CsvCase& c = GetParam();
    const fs::path dir = fixturesDir() / "reader-tests";
    auto t = openTable((dir / (std::string(c.table) + ".dbf")).string(), OpenMode::ReadOnly);
    ASSERT_EQ(t->recCount(), c.records);
    AccessSettings& s = t->settings();
    // Marked records have rows in the CSV too. If they were hidden, skip() would pass over record
    // 11 of dbase_03 and every later row would be compared with the wrong record.
    s.deletedHidden = false;

    const fs::path summary = dir / (std::string(c.table) + "_summary.txt");
    if (fs::exists(summary)) {
        auto expected = readSummary(summary);
        std::vector<Summary> got;
        // The enum's numeric value is the type letter itself, so the cast gives the character that
        // the summary's type column starts with.
        for (const auto& f : t->fields())
            got.push_back({f.name, static_cast<char>(f.type), f.width, f.decimals});
        // The summary lists `_NullFlags`, which the API keeps to itself.
        std::erase_if(expected, [](const Summary& e) { return e.name == "_NullFlags"; });
        // This must stop the test on a mismatch, because the loop below indexes both lists by the
        // size of one.
        ASSERT_EQ(got.size(), expected.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].name, expected[i].name);
            EXPECT_EQ(got[i].type, expected[i].type) << got[i].name;
            EXPECT_EQ(got[i].width, expected[i].width) << got[i].name;
            EXPECT_EQ(got[i].decimals, expected[i].decimals) << got[i].name;
        }
    }

    auto rows = parseCsv(readAll((dir / (std::string(c.table) + ".csv")).string()));
    ASSERT_FALSE(rows.empty());
    const std::vector<std::string> header = rows.front();
    // With the header row gone, rows[r] belongs to record r + 1.
    rows.erase(rows.begin());
    // For dbase_f5 this expects 975 + 36 = 1011 rows. Checking the exact count first means the
    // resize below can only drop rows, never add empty ones.
    ASSERT_EQ(rows.size(), c.records + c.trailingRows);
    rows.resize(c.records);
    const int n = static_cast<int>(t->fields().size());
    t->goTop();
    // The row index and the table's position advance together; the eof check inside stops the test
    // if the table runs out first.
    for (std::size_t r = 0; r < rows.size(); ++r, t->skip()) {
        ASSERT_FALSE(t->eof());
        const auto& row = rows[r];
        // A row may hold more cells than the table has fields; the extra ones are not compared.
        ASSERT_GE(static_cast<int>(row.size()), n) << "row " << r + 1;
        for (int i = 0; i < n; ++i) {
            std::string want = row[static_cast<std::size_t>(i)];
            const FieldType type = t->fields()[static_cast<std::size_t>(i)].type;
            // The reference reader shows blank numbers as empty; they read as zero here.
            if (want.empty() && (type == FieldType::Numeric || type == FieldType::Float))
                want = Decimal(0, t->fields()[static_cast<std::size_t>(i)].decimals).toString();
            // These are the types whose value is held as a Decimal, which the std::get below
            // relies on.
            const bool numeric = type == FieldType::Numeric || type == FieldType::Float ||
                                 type == FieldType::Currency || type == FieldType::Integer ||
                                 type == FieldType::Double;
            if (numeric) {
                // Numbers compare by value: the reference writes some with and
                // some without their trailing zero places.
                auto expected = Decimal::parse(want);
                ASSERT_TRUE(expected.has_value()) << want;
                EXPECT_EQ(std::get<Decimal>(t->value(i)), *expected)
                    << c.table << " record " << r + 1 << " field "
                    << t->fields()[static_cast<std::size_t>(i)].name;
                // The text comparison below is for the remaining types only.
                continue;
            }
            EXPECT_EQ(csvText(*t, i), want) << c.table << " record " << r + 1 << " field "
                                            << t->fields()[static_cast<std::size_t>(i)].name;
        }
        // The mark is compared for every record, so one that is marked but not listed fails just
        // as one that is listed but not marked.
        const bool marked = std::find(c.deleted.begin(), c.deleted.end(), r + 1) != c.deleted.end();
        EXPECT_EQ(t->deleted(), marked) << "record " << r + 1;
    }
    // The table must end exactly where the rows do.
    EXPECT_TRUE(t->eof());
}

// The last argument names each test after its table, so a failure shows dbase_30 rather than an
// index. Test names allow only letters, digits and underscores, which the table names here keep
// to.
INSTANTIATE_TEST_SUITE_P(Tables, ReaderFixture,
                         ::testing::Values(CsvCase{"dbase_03", 14, {11, 14}},
                                           CsvCase{"dbase_30", 34, {}}, CsvCase{"dbase_31", 77, {}},
                                           CsvCase{"currency_01", 3, {}},
                                           // unmarked, read as 1252 as the reference did
                                           CsvCase{"dbase_f5", 975, {}, 36}),
                         [](const auto& tp) { return std::string(tp.param.table); });

// Every table of the two sample databases opens with its memo file and
// structural index and reads every value of every record.
TEST(SampleDatabases, EveryTableReadsEveryRecord) {
    REQUIRE_FIXTURE("orders-sample");
    std::map<std::string, std::uint32_t> counts;
    for (const char* sub : {"orders-sample", "contacts-sample"}) {
        for (const auto& e : fs::directory_iterator(fixturesDir() / sub)) {
            std::string ext = e.path().extension().string();
            // The extension is compared in lower case so that .DBF files are found too. The cast
            // to unsigned char is needed because tolower is undefined for negative char values.
            for (auto& ch : ext)
                ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
            if (ext != ".dbf")
                continue;
            SCOPED_TRACE(e.path().string());
            auto t = openTable(e.path().string(), OpenMode::ReadOnly);
            // recCount() includes marked records, so the walk has to visit them for the two counts
            // to agree.
            t->settings().deletedHidden = false;
            std::uint32_t seen = 0;
            for (t->goTop(); !t->eof(); t->skip()) {
                ++seen;
                // The values are discarded: the point is that each one can be decoded without an
                // exception.
                for (int i = 0; i < static_cast<int>(t->fields().size()); ++i)
                    (void)t->value(i);
            }
            EXPECT_EQ(seen, t->recCount());
            counts[e.path().stem().string()] = seen;
        }
    }
    // A table that was not found is created here by operator[] with a count of 0, so it fails the
    // comparison. The keys are file names as they stand on disk, without extension and with their
    // case kept.
    EXPECT_EQ(counts["orders"], 830u);
    EXPECT_EQ(counts["orderdetails"], 2155u);
    EXPECT_EQ(counts["customers"], 91u);
    EXPECT_EQ(counts["contacts"], 5u);
}

// Spot values decoded from the sample files: currency, integer keys,
// nullable dates, memo text and a datetime.
TEST(SampleDatabases, TypedValues) {
    REQUIRE_FIXTURE("orders-sample");
    const fs::path dir = fixturesDir() / "orders-sample";
    auto orders = openTable((dir / "orders.dbf").string(), OpenMode::ReadOnly);
    // No order is set, so this goes to the record by its number.
    orders->go(1);
    EXPECT_EQ(orders->number("orderid"), Decimal::fromInt(10248));
    EXPECT_EQ(orders->date("orderdate"), cofferly::Date::fromYmd(1996, 7, 4));
    // Decimal takes the unscaled number and its count of decimal places: 323800 with 4 places.
    EXPECT_EQ(orders->number("freight"), Decimal(323800, 4)); // 32.38
    EXPECT_EQ(orders->trimmed("customerid"), "VINET");

    auto emp = openTable((dir / "employees.dbf").string(), OpenMode::ReadOnly);
    emp->go(1);
    EXPECT_EQ(emp->trimmed("lastname"), "Davolio");
    // Only a phrase from inside the memo is looked for, which shows that the text was fetched
    // without repeating all of it here.
    EXPECT_NE(emp->text("notes").find("Education includes"), std::string::npos);
}

} // namespace
} // namespace cofferly::tablestore::test
