/*
 * Turns a message code and its arguments into the text of a box. stored looks the code up in the
 * messages table, in the language preferOther picks; say falls back to the built-in English and
 * fills the placeholders; tell shows the result, its title resolved the same way. Each call reads
 * the language and the table anew, so a switched flag takes effect with the next text.
 */
#include "bs421/Texts.h"

#include "platform/Dialogs.h"
#include "runtime/Session.h"
#include "runtime/forms/Form.h"
#include "runtime/forms/TableUse.h"
#include "tablestore/text/Text.h"

#include <filesystem>

namespace cofferly::bs421 {

namespace {

// The language of the screen in front (its flag switches it), else the
// profile's.
bool preferOther(const Session& s) {
    if (s.vars.has("objThisform") && s.vars.get("objThisform").kind() == Value::Kind::Object)
        if (auto* form = qobject_cast<runtime::Form*>(s.vars.get("objThisform").object()))
            return form->altlang();
    return s.vars.logicalOr("pa_altlang");
}

// The message's text from the start-up folder's table; empty when the table
// or the record is not there.
std::string stored(Session& session, const Text& t) {
    if (!session.tables.isOpen("messages") &&
        !std::filesystem::exists(session.tables.resolve("messages")))
        return {};
    runtime::TableUse messages(session, "messages", "callcode");
    const std::string key = runtime::padTo(t.code, 10);
    // The code found is compared again, so a seek that lands on another record gives the empty
    // text, not a wrong message.
    if (!messages->seek(key) || text::trim(messages->trimmed("callcode")) != t.code)
        return {};
    std::string text = text::trim(messages->text(preferOther(session) ? "omesage" : "mesage"));
    // A record without the other language's text still gives its mesage text before say resorts to
    // the built-in English.
    if (text.empty() && preferOther(session))
        text = text::trim(messages->text("mesage"));
    return text;
}

} // namespace

std::string say(Session& session, const Text& t, const std::vector<std::string>& args) {
    std::string text = stored(session, t);
    if (text.empty())
        text = t.english;
    std::string out;
    // Arguments go straight to the output and are not scanned again, so a "%2" inside an argument
    // stays as it is. A placeholder without an argument vanishes: "%1 of %2" with only "5" gives
    // "5 of ". One digit counts, so "%10" is argument 1 followed by "0".
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 1 < text.size() && text[i + 1] >= '1' && text[i + 1] <= '9') {
            const std::size_t n = static_cast<std::size_t>(text[i + 1] - '1');
            if (n < args.size())
                out += args[n];
            ++i;
            continue;
        }
        out += text[i];
    }
    return out;
}

int tell(Session& session, const Text& t, const std::vector<std::string>& args, int style,
         const Text& title) {
    return session.dialogs().messageBox(say(session, t, args), style, say(session, title));
}

} // namespace cofferly::bs421
