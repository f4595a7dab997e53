// Prediction switches per input screen.

#include "FinanceTables.h"

#include "finance/Predictions.h"
#include "platform/Dialogs.h"
#include "support/TestSession.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace cofferly::finance {
namespace {

using platform::style::kQuestion;
using testing::TestSession;

struct PredictRecord {
    std::string description;
    bool use;
};

// Opens the table file directly instead of through the session, so the tests see what was stored
// on disk. An unknown code gives nullopt.
std::optional<PredictRecord> record(TestSession& t, const std::string& code) {
    auto table = tablestore::openTable(t.dataFolder() + "predicts.dbf");
    table->setOrder("predictcd");
    if (!table->seek(tablestore::FieldValue(code)))
        return std::nullopt;
    return PredictRecord{table->trimmed("predictde"), table->logical("usepredict")};
}

TEST(GetPredict, ANewCodeGetsARecordAndAnswersTrue) {
    TestSession t;
    ASSERT_FALSE(std::filesystem::exists(t.dataFolder() + "predicts.dbf"));
    // Starts as false, so the true found later must have been set by getPredict.
    t.session.vars.set("usepredict", Value(false));

    // The first call has to create the table file as well as the record; the second finds the file
    // and only adds its own record.
    EXPECT_TRUE(getPredict(t.session, "BS201S03"));
    EXPECT_TRUE(getPredict(t.session, "BS418S01"));

    EXPECT_TRUE(t.session.vars.logical("usepredict"));
    const auto known = record(t, "BS201S03");
    ASSERT_TRUE(known);
    EXPECT_EQ(known->description, "Date and descriptions in BS201S03");
    EXPECT_TRUE(known->use);
    const auto other = record(t, "BS418S01");
    ASSERT_TRUE(other);
    // A code without a description of its own gets this fallback text, and its switch still starts
    // as true.
    EXPECT_EQ(other->description, "Not coded in BSCOMMON");
    EXPECT_FALSE(t.session.tables.isOpen("predicts"));
}

TEST(ChgPredict, SwitchesAnExistingRecord) {
    TestSession t;
    getPredict(t.session, "BS201S03");
    // BS201 is a prefix of BS201S03. Switching the longer code must leave this record alone, which
    // only a match on the full code ensures.
    getPredict(t.session, "BS201");

    EXPECT_TRUE(chgPredict(t.session, "BS201S03", false));

    EXPECT_FALSE(getPredict(t.session, "BS201S03"));
    // The session variable follows the latest answer, false here, and does not keep the true left
    // by the earlier calls.
    EXPECT_FALSE(t.session.vars.logical("usepredict"));
    EXPECT_TRUE(getPredict(t.session, "BS201")); // a shorter code is its own record
    EXPECT_TRUE(chgPredict(t.session, "BS201S03", true));
    EXPECT_TRUE(getPredict(t.session, "BS201S03"));
}

TEST(ChgPredict, AMissingTableOrRecordIsReported) {
    TestSession t;
    t.dialogs.expect("File PREDICTS not found", kQuestion, "Warning");
    EXPECT_FALSE(chgPredict(t.session, "BS201S03", false));
    // getPredict creates a missing table, but chgPredict only reports it and leaves the folder as
    // it was.
    EXPECT_FALSE(std::filesystem::exists(t.dataFolder() + "predicts.dbf"));

    getPredict(t.session, "BS201S03");
    t.dialogs.expect("Record not found in PREDICTS", kQuestion, "Warning");
    EXPECT_FALSE(chgPredict(t.session, "BS999S01", false));
    // A failed switch neither adds the record it was asked for nor touches the one that exists.
    EXPECT_FALSE(record(t, "BS999S01"));
    EXPECT_TRUE(record(t, "BS201S03")->use);
}

} // namespace
} // namespace cofferly::finance
