#pragma once
// ScriptedDialogs: the Dialogs double. Every box and notice is recorded
// (text, style, title, time-out) and answered from a script written before
// the code under test runs. A box or notice that the script does not expect
// fails the running test, and so does a scripted entry that never came (the
// check runs when the double is destroyed, or on verifyDone()).
//
//   dialogs.expect("Printer is not ready", style::kExclamation, "Warning");
//   dialogs.expect(kDiscardText, style::kYesNoNoDefault, "Confirmation required", answer::kYes);
//   dialogs.expectAny(answer::kNo);            // next box, whatever it says
//   dialogs.expectNotice("SYSTEM ERROR");
//   ... run the code ...
//   EXPECT_EQ(dialogs.shown().size(), 2u);

#include "platform/Dialogs.h"

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace cofferly::testing {

class ScriptedDialogs : public platform::Dialogs {
public:
    enum class Kind { Box, Notice, NoticeNoWait };

    struct Shown {
        Kind kind = Kind::Box;
        std::string text;
        int style = 0; // boxes only
        std::string title;
        int timeoutMs = 0;
    };

    ScriptedDialogs() = default;
    ~ScriptedDialogs() override;
    ScriptedDialogs(const ScriptedDialogs&) = delete;
    ScriptedDialogs& operator=(const ScriptedDialogs&) = delete;

    // The next box must have exactly this text, style and title; it answers `reply`.
    ScriptedDialogs& expect(std::string text, int style, std::string title,
                            int reply = platform::answer::kOk);
    // The next box may say anything; it answers `reply`.
    ScriptedDialogs& expectAny(int reply = platform::answer::kOk);
    // The next box's text must contain `fragment`.
    ScriptedDialogs& expectContaining(std::string fragment, int reply = platform::answer::kOk);
    // The next thing shown is a notice (waiting or not) with exactly this text.
    ScriptedDialogs& expectNotice(std::string text);
    // Notices are recorded but need no script entry.
    void allowNotices(bool allow = true) { m_allowNotices = allow; }
    // Called with each box or notice at the moment it is shown, before it is
    // answered, so a test can look at what the code has done by then (for
    // example whether a record was written before or after a box).
    std::function<void(const Shown&)> onShow;

    // Everything shown so far, in order.
    const std::vector<Shown>& shown() const { return m_shown; }
    std::vector<Shown> boxes() const;
    const Shown& last() const;
    std::size_t pending() const { return m_script.size(); }
    // Fails the test when scripted entries are left; then forgets them.
    void verifyDone();

    int messageBox(const std::string& text, int style, const std::string& title,
                   int timeoutMs = 0) override;
    void notice(const std::string& text, int timeoutMs = 0) override;
    void noticeNoWait(const std::string& text) override;

private:
    struct Entry {
        Kind kind = Kind::Box;
        std::optional<std::string> text;
        std::optional<std::string> fragment;
        std::optional<int> style;
        std::optional<std::string> title;
        int reply = platform::answer::kOk;
    };
    void takeNotice(Kind kind, const std::string& text, int timeoutMs);

    std::deque<Entry> m_script;
    std::vector<Shown> m_shown;
    bool m_allowNotices = false;
};

} // namespace cofferly::testing
