/*
 * Starts from the English column words and overwrites each one for which a translation turns up.
 * The caption words come first and fall back to English as a group if reading them fails; the
 * weekday names then come from the calendar's texts. With `other` false, no table is touched.
 */
#include "home/xh217/HeaderTexts.h"

#include "controls/CalendarTexts.h"
#include "runtime/Session.h"
#include "runtime/forms/Captions.h"
#include "runtime/forms/TableUse.h"
#include "tablestore/Failure.h"

#include <filesystem>
#include <utility>

namespace cofferly::home {

namespace {

void fromCaptions(Session& session, HeaderWords& w) {
    // With neither an open table nor a file to open, the words passed in stay as they are.
    if (!session.tables.isOpen("captions") &&
        !std::filesystem::exists(session.tables.resolve("captions")))
        return;
    runtime::TableUse captions(session, "captions", "fcdxlna");
    const std::string missing = session.vars.textOr("initchar", std::string(30, 'x'));
    const std::pair<const char*, std::string*> words[] = {
        {"HDRCUR", &w.cur},         {"HDRDESC", &w.description}, {"HDRCURBAL", &w.curBal},
        {"HDRACCNO", &w.accountNo}, {"HDRLIMIT", &w.limit},      {"HDRPROBLEM", &w.problem},
    };
    for (auto [name, word] : words) {
        const std::string text =
            runtime::getcaption(session, runtime::captionKey("XH217S01", kHeaderParent, name), "o");
        if (text != missing && !text.empty())
            *word = text;
    }
}

} // namespace

HeaderWords headerWords(Session& session, bool other) {
    HeaderWords w = HeaderWords::english();
    if (!other)
        return w;
    // Words are replaced one by one, so a failure at the fourth would leave three translated; the
    // reset avoids a mixed header.
    try {
        fromCaptions(session, w);
    } catch (const Failure&) {
        // A damaged caption table costs the translation of the header, not
        // the screen; translating the screen's captions reports it.
        w = HeaderWords::english();
    }
    // Loaded outside the try, so the weekdays are still translated after the captions have failed.
    const controls::CalendarTexts days = controls::CalendarTexts::load(session, true);
    for (std::size_t i = 0; i < w.weekdays.size(); ++i)
        w.weekdays[i] = days.weekdays[i];
    return w;
}

} // namespace cofferly::home
