#include "controls/CalendarTexts.h"

#include "finance/Months.h"
#include "runtime/Session.h"
#include "runtime/forms/Form.h"
#include "runtime/forms/TableUse.h"
#include "tablestore/Failure.h"

#include <filesystem>
#include <vector>

namespace cofferly::controls {

const CalendarTexts& CalendarTexts::english() {
    static const CalendarTexts texts{
        {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"},
        {"S", "M", "T", "W", "T", "F", "S"},
        {"January", "February", "March", "April", "May", "June", "July", "August", "September",
         "October", "November", "December"}};
    return texts;
}

namespace {

std::vector<std::string> splitBars(const std::string& s) {
    std::vector<std::string> parts;
    std::size_t from = 0;
    for (std::size_t bar; (bar = s.find('|', from)) != std::string::npos; from = bar + 1)
        parts.push_back(runtime::trim(s.substr(from, bar - from)));
    parts.push_back(runtime::trim(s.substr(from)));
    return parts;
}

} // namespace

CalendarTexts CalendarTexts::load(Session& session, bool other) {
    CalendarTexts texts = english();
    // A session without the table (a bare test session, a broken
    // installation) shows the English words rather than failing the screen.
    if (!session.tables.isOpen("messages") &&
        !std::filesystem::exists(session.tables.resolve("messages")))
        return texts;
    try {
        texts.fill(session, other);
    } catch (const Failure&) {
        // A damaged message table costs the translation, not the control;
        // the screens that read it for their boxes report the damage.
        return english();
    }
    return texts;
}

void CalendarTexts::fill(Session& session, bool other) {
    CalendarTexts& texts = *this;
    runtime::TableUse messages(session, "messages", "callcode");
    const int width = runtime::fieldWidth(*messages, "callcode", 10);
    const char* field = other ? "omesage" : "mesage";
    // The trimmed text of `code`, "" when it is missing or empty.
    auto text = [&](const char* code) -> std::string {
        if (!runtime::seekKey(*messages, runtime::padTo(code, width)) ||
            runtime::trim(messages->text("callcode")) != code)
            return {};
        return runtime::trim(messages->text(field));
    };
    auto take = [&](std::string& into, const char* code) {
        if (std::string t = text(code); !t.empty())
            into = std::move(t);
    };
    for (std::size_t m = 0; m < 12; ++m)
        take(texts.months[m], finance::kMonthNameCodes[m]);
    for (std::size_t d = 0; d < 7; ++d)
        take(texts.weekdays[d], kWeekdayNameCodes[d]);
    // The initials go together or not at all: a list of another length
    // would put them over the wrong columns.
    if (const auto parts = splitBars(text(kWeekdayInitialsCode)); parts.size() == 7) {
        bool complete = true;
        for (const std::string& p : parts)
            complete = complete && !p.empty();
        if (complete)
            for (std::size_t d = 0; d < 7; ++d)
                texts.initials[d] = parts[d];
    }
}

std::string CalendarTexts::weekdayName(const Date& d) const {
    if (d.isEmpty())
        return {};
    return weekdays.at(static_cast<std::size_t>(d.dayOfWeek() - 1));
}

bool showsOtherLanguage(const Session& session, const QWidget* w) {
    for (const QWidget* p = w; p; p = p->parentWidget())
        if (const auto* form = qobject_cast<const runtime::Form*>(p))
            return form->altlang();
    return session.vars.logicalOr("pa_altlang");
}

} // namespace cofferly::controls
