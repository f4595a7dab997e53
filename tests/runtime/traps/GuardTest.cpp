// The statement guard and the event-loop entry: what each trap outcome does
// to the code around the failing statement.

#include "platform/Dialogs.h"
#include "runtime/ErrorTrap.h"
#include "support/TestSession.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace cofferly::runtime {
namespace {

using testing::TestSession;

// Installs a handler that stores each report and answers with a fixed outcome. The outcome is
// copied but `seen` is held by reference, so the vector must still exist whenever a later failure
// reaches the trap.
void installRecording(Session& s, TrapOutcome outcome, std::vector<FailureReport>& seen) {
    s.trap.name = "test";
    s.trap.program = "XH217";
    s.trap.handler = [outcome, &seen](Session&, const FailureReport& r) {
        seen.push_back(r);
        return outcome;
    };
}

TEST(Guard, ResumedStatementHasNoEffectAndTheNextOneRuns) {
    TestSession t;
    std::vector<FailureReport> seen;
    installRecording(t.session, TrapOutcome::Resume, seen);
    // Set before the failure, because guard reads it into the report's fileName, checked at the
    // end.
    t.session.vars.set("filename", Value("PARAMETR"));

    std::vector<std::string> ran;
    // The return value tells a caller whether the statement completed: false after a resumed
    // failure, true for the next one.
    const bool first = guard(t.session, "USE parametr SHARED", "startup", [&] {
        throw Failure(1, "File 'parametr.dbf' does not exist.");
        ran.push_back("after throw"); // never reached
    });
    const bool second = guard(t.session, "next", "startup", [&] { ran.push_back("next"); });

    EXPECT_FALSE(first);
    EXPECT_TRUE(second);
    EXPECT_EQ(ran, std::vector<std::string>{"next"});
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].program, "XH217");
    EXPECT_EQ(seen[0].number, 1);
    EXPECT_EQ(seen[0].message, "File 'parametr.dbf' does not exist.");
    EXPECT_EQ(seen[0].source, "USE parametr SHARED");
    EXPECT_EQ(seen[0].procedure, "startup");
    EXPECT_EQ(seen[0].fileName, "PARAMETR");
}

TEST(Guard, FailureCarriesItsOwnStatementText) {
    TestSession t;
    std::vector<FailureReport> seen;
    installRecording(t.session, TrapOutcome::Resume, seen);
    // When the Failure brings a statement text as its third argument, that text replaces the one
    // given to guard.
    guard(t.session, "outer text", "proc",
          [] { throw Failure(13, "Alias 'BANKS' is not found.", "SELECT banks"); });
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].source, "SELECT banks");
}

TEST(Guard, BackToTopUnwindsToTheEventEntry) {
    TestSession t;
    std::vector<FailureReport> seen;
    installRecording(t.session, TrapOutcome::BackToTop, seen);
    std::vector<std::string> ran;
    bool quitAsked = false;
    // Puts guard one call below the event, so the signal has to leave both inner and the event
    // body; neither "after" line may run.
    auto inner = [&] {
        guard(t.session, "SEEK x", "inner",
              [] { throw Failure(26, "Table has no index order set."); });
        ran.push_back("inner after");
    };
    eventEntry(
        t.session, "cmdok.click",
        [&] {
            inner();
            ran.push_back("outer after");
        },
        [&] { quitAsked = true; });
    // A second event on the same session shows that going back to the top ends only the event that
    // failed.
    eventEntry(t.session, "next event", [&] { ran.push_back("next event"); });
    EXPECT_EQ(ran, std::vector<std::string>{"next event"});
    EXPECT_FALSE(quitAsked);
    // The handler ran once: the signal passing through eventEntry is not reported as another
    // failure.
    EXPECT_EQ(seen.size(), 1u);
}

TEST(Guard, QuitEndsTheEntryAndAsksToQuit) {
    TestSession t;
    std::vector<FailureReport> seen;
    installRecording(t.session, TrapOutcome::Quit, seen);
    int quits = 0;
    bool after = false;
    // The Quit outcome also stops at eventEntry, which then calls the hook passed as its last
    // argument once.
    eventEntry(
        t.session, "timer",
        [&] {
            guard(t.session, "REPLACE x", "timer", [] { throw Failure(1105, "Error writing."); });
            after = true;
        },
        [&] { ++quits; });
    EXPECT_FALSE(after);
    EXPECT_EQ(quits, 1);
}

TEST(Guard, SessionQuitHookIsUsedWhenTheEntryHasNone) {
    TestSession t;
    std::vector<FailureReport> seen;
    installRecording(t.session, TrapOutcome::Quit, seen);
    int quits = 0;
    t.session.quitApplication = [&] { ++quits; };
    // Thrown with no guard around it, so eventEntry itself hands the failure to the trap. With no
    // hook passed in, quitting goes through the session's quitApplication.
    eventEntry(t.session, "slot", [] { throw Failure(5, "Index problem."); });
    EXPECT_EQ(quits, 1);
}

TEST(Guard, DefaultHandlerReportsAndQuits) {
    TestSession t;
    // No handler is installed here. The box joins the message, the Failure's own statement and the
    // number, and names the event, "load", as the procedure.
    t.dialogs.expect("Alias 'X' is not found.\n\nSELECT x\n\nError Number 13 in load",
                     platform::style::kStop, "Program Error");
    int quits = 0;
    eventEntry(
        t.session, "load", [] { throw Failure(13, "Alias 'X' is not found.", "SELECT x"); },
        [&] { ++quits; });
    EXPECT_EQ(quits, 1);
}

TEST(Guard, HandlerMayReplaceItselfWhileRunning) {
    TestSession t;
    int calls = 0;
    // The handler overwrites the slot it was called from, so guard has to keep the running one
    // alive until it returns. Its Resume still counts for the first failure.
    t.session.trap.handler = [&calls](Session& s, const FailureReport&) {
        ++calls;
        s.trap.handler = [](Session&, const FailureReport&) { return TrapOutcome::BackToTop; };
        return TrapOutcome::Resume;
    };
    EXPECT_FALSE(guard(t.session, "a", "p", [] { throw Failure(1, "x"); }));
    // The second failure meets the replacement, so guard throws and `calls` stays at 1.
    EXPECT_THROW(guard(t.session, "b", "p", [] { throw Failure(1, "x"); }), BackToTopSignal);
    EXPECT_EQ(calls, 1);
}

TEST(Guard, ProgramFaultInAnEventEndsTheRun) {
    TestSession t;
    t.dialogs.expectContaining("broken invariant", platform::answer::kOk);
    int quits = 0;
    // A logic_error is not a Failure and has no error number. eventEntry shows its text in a stop
    // box and asks to quit.
    eventEntry(
        t.session, "paint", [] { throw std::logic_error("broken invariant"); }, [&] { ++quits; });
    EXPECT_EQ(quits, 1);
    EXPECT_EQ(t.dialogs.last().style, platform::style::kStop);
}

} // namespace
} // namespace cofferly::runtime

namespace cofferly {
namespace {

TEST(SessionDeathTest, AServiceThatWasNeverSetStopsTheProgram) {
    Session s{PlatformServices{}};
    // The expression runs in a child process that dies, so the test and its session live on for
    // the second check.
    EXPECT_DEATH(s.dialogs(), "platform service is not set");
    EXPECT_DEATH(s.webFetcher(), "platform service is not set");
}

} // namespace
} // namespace cofferly
