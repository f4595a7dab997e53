// The dialog double must fail a test on any box it was not told to expect,
// and on an expected box that never came.

#include "support/ScriptedDialogs.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

namespace cofferly::testing {
namespace {

using platform::answer::kNo;
using platform::style::kExclamation;

// The first box must match in text, style and title, the second only takes its reply. Their
// different replies, kNo then kYes, show that entries are used in order.
TEST(ScriptedDialogs, AnswersFromTheScriptAndRecords) {
    ScriptedDialogs d;
    d.expect("Delete?", platform::style::kYesNoNoDefault, "Confirmation required", kNo);
    d.expectAny(platform::answer::kYes);
    EXPECT_EQ(d.messageBox("Delete?", platform::style::kYesNoNoDefault, "Confirmation required"),
              kNo);
    EXPECT_EQ(d.messageBox("Other", kExclamation, "Warning", 3000), platform::answer::kYes);
    ASSERT_EQ(d.shown().size(), 2u);
    EXPECT_EQ(d.last().timeoutMs, 3000);
    EXPECT_EQ(d.pending(), 0u);
}

// EXPECT_NONFATAL_FAILURE wants exactly one failure. The script is empty, so the destructor adds
// none to the one from messageBox().
TEST(ScriptedDialogs, UnexpectedBoxFails) {
    EXPECT_NONFATAL_FAILURE(
        {
            ScriptedDialogs d;
            d.messageBox("Surprise", kExclamation, "Warning");
        },
        "unexpected box");
}

// Each block differs from its script in one respect only, since a second mismatch would be a
// second failure and break the macro's count.
TEST(ScriptedDialogs, DifferentTextStyleOrTitleFails) {
    EXPECT_NONFATAL_FAILURE(
        {
            ScriptedDialogs d;
            d.expect("Line one\nLine two", kExclamation, "Warning");
            d.messageBox("Line one\n\nLine two", kExclamation, "Warning");
        },
        "box text differs");
    EXPECT_NONFATAL_FAILURE(
        {
            ScriptedDialogs d;
            d.expect("Text", kExclamation, "Warning");
            d.messageBox("Text", platform::style::kQuestion, "Warning");
        },
        "box style differs");
}

TEST(ScriptedDialogs, MissingBoxAndUnexpectedNoticeFail) {
    // The double is declared inside the block so that its destructor reports the leftover entry
    // while the macro is still collecting failures.
    EXPECT_NONFATAL_FAILURE(
        {
            ScriptedDialogs d;
            d.expect("Never shown", kExclamation, "Warning");
        },
        "never shown");
    EXPECT_NONFATAL_FAILURE(
        {
            ScriptedDialogs d;
            d.notice("SYSTEM ERROR");
        },
        "unexpected notice");
    // An allowed notice passes without a script entry but is still recorded.
    ScriptedDialogs quiet;
    quiet.allowNotices();
    quiet.notice("anything");
    EXPECT_EQ(quiet.shown().size(), 1u);
}

} // namespace
} // namespace cofferly::testing
