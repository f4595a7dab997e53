/*
 * Plays the user for code that shows boxes and notices. The expect functions queue entries in
 * m_script, and messageBox() and takeNotice() record what is shown, call onShow, then match it
 * against the front entry only, so order matters. Mismatches are reported as non-fatal failures
 * and a reply is still returned, so the code under test runs on. Entries left over are reported by
 * verifyDone(), which the destructor also calls.
 */
#include "support/ScriptedDialogs.h"

#include <gtest/gtest.h>

namespace cofferly::testing {

ScriptedDialogs::~ScriptedDialogs() {
    verifyDone();
}

ScriptedDialogs& ScriptedDialogs::expect(std::string text, int style, std::string title,
                                         int reply) {
    Entry e;
    e.text = std::move(text);
    e.style = style;
    e.title = std::move(title);
    e.reply = reply;
    m_script.push_back(std::move(e));
    return *this;
}

ScriptedDialogs& ScriptedDialogs::expectAny(int reply) {
    Entry e;
    e.reply = reply;
    m_script.push_back(std::move(e));
    return *this;
}

// Style and title stay unset, so messageBox() compares neither of them.
ScriptedDialogs& ScriptedDialogs::expectContaining(std::string fragment, int reply) {
    Entry e;
    e.fragment = std::move(fragment);
    e.reply = reply;
    m_script.push_back(std::move(e));
    return *this;
}

ScriptedDialogs& ScriptedDialogs::expectNotice(std::string text) {
    Entry e;
    e.kind = Kind::Notice;
    e.text = std::move(text);
    m_script.push_back(std::move(e));
    return *this;
}

std::vector<ScriptedDialogs::Shown> ScriptedDialogs::boxes() const {
    std::vector<Shown> out;
    for (const auto& s : m_shown)
        if (s.kind == Kind::Box)
            out.push_back(s);
    return out;
}

// On an empty record it returns a static blank entry, so the reference stays valid after the
// failure is reported.
const ScriptedDialogs::Shown& ScriptedDialogs::last() const {
    static const Shown kNone{};
    if (m_shown.empty()) {
        ADD_FAILURE() << "no box or notice has been shown";
        return kNone;
    }
    return m_shown.back();
}

void ScriptedDialogs::verifyDone() {
    for (const auto& e : m_script)
        ADD_FAILURE() << "a scripted " << (e.kind == Kind::Box ? "box" : "notice")
                      << " was never shown: \"" << e.text.value_or(e.fragment.value_or("<any>"))
                      << "\"";
    // Without this the destructor would report the same entries again after an explicit call.
    m_script.clear();
}

int ScriptedDialogs::messageBox(const std::string& text, int style, const std::string& title,
                                int timeoutMs) {
    m_shown.push_back({Kind::Box, text, style, title, timeoutMs});
    if (onShow)
        onShow(m_shown.back());
    // A notice at the front is not skipped to reach a later box entry; it stays queued and the box
    // gets kCancel.
    if (m_script.empty() || m_script.front().kind != Kind::Box) {
        ADD_FAILURE() << "unexpected box (style " << style << ", title \"" << title << "\"):\n"
                      << text;
        return platform::answer::kCancel;
    }
    // Copied, because pop_front() destroys the entry that the checks below still read.
    Entry e = m_script.front();
    m_script.pop_front();
    if (e.text) {
        EXPECT_EQ(text, *e.text) << "box text differs";
    }
    if (e.fragment) {
        EXPECT_NE(text.find(*e.fragment), std::string::npos)
            << "box text lacks \"" << *e.fragment << "\":\n"
            << text;
    }
    if (e.style) {
        EXPECT_EQ(style, *e.style) << "box style differs for:\n" << text;
    }
    if (e.title) {
        EXPECT_EQ(title, *e.title) << "box title differs for:\n" << text;
    }
    return e.reply;
}

void ScriptedDialogs::takeNotice(Kind kind, const std::string& text, int timeoutMs) {
    m_shown.push_back({kind, text, 0, {}, timeoutMs});
    if (onShow)
        onShow(m_shown.back());
    // Waiting and non-waiting notices both match here, as entries are only ever queued as
    // Kind::Notice. The entry is used up even when its text differs.
    if (!m_script.empty() && m_script.front().kind == Kind::Notice) {
        EXPECT_EQ(text, *m_script.front().text) << "notice text differs";
        m_script.pop_front();
        return;
    }
    if (!m_allowNotices)
        ADD_FAILURE() << "unexpected notice: \"" << text << "\"";
}

void ScriptedDialogs::notice(const std::string& text, int timeoutMs) {
    takeNotice(Kind::Notice, text, timeoutMs);
}

void ScriptedDialogs::noticeNoWait(const std::string& text) {
    takeNotice(Kind::NoticeNoWait, text, kNoWaitNoticeMs);
}

} // namespace cofferly::testing
