/*
 * Keeps the session variables in a map under upper-case names; the methods that take a name
 * convert it first, so case never matters to callers. forSession() fills a new set from the table
 * of definitions. After that, get() and ref() insist that a variable exists, the ...Or() reads
 * settle for a fallback, and set() creates or replaces.
 */
#include "foundation/Variables.h"

#include "foundation/SessionVariableTable.h"
#include "tablestore/Failure.h"
#include "tablestore/text/Text.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <utility>

namespace cofferly {
namespace {

// The folder the process was started in, with a trailing separator: the
// programs folder that module files are run from.
std::string currentFolder() {
    // With an error code, current_path() reports a failure, such as a deleted folder, through `ec`
    // instead of throwing; "./" then stands in.
    std::error_code ec;
    std::string f = std::filesystem::current_path(ec).string();
    if (ec || f.empty())
        return "./";
    if (f.back() != '/')
        f += '/';
    return f;
}

} // namespace

Variables Variables::forSession() {
    return forSession(currentFolder());
}

Variables Variables::forSession(const std::string& programsFolder) {
    Variables v;
    for (const SessionVariableDef& def : sessionVariableTable())
        v.set(def.name, def.start.make());
    // Set after the loop so that it replaces any start value the table gives `progspath`. The
    // folder is stored as passed, with no separator added.
    v.set("progspath", Value(programsFolder));
    return v;
}

bool Variables::has(std::string_view name) const {
    return m_vars.count(text::upperAscii(name)) != 0;
}

// The reference stays valid while other variables come and go, as map nodes do not move. It ends
// when this variable is removed, and a later set() shows through it.
const Value& Variables::get(std::string_view name) const {
    auto it = m_vars.find(text::upperAscii(name));
    if (it == m_vars.end())
        throw Failure(err::kVariableNotFound,
                      "Variable '" + text::upperAscii(name) + "' is not found.");
    return it->second;
}

const Value* Variables::find(std::string_view name) const {
    auto it = m_vars.find(text::upperAscii(name));
    return it == m_vars.end() ? nullptr : &it->second;
}

std::string Variables::textOr(std::string_view name, std::string_view fallback) const {
    const Value* v = find(name);
    // A variable of another kind gives the fallback too: a number 5 is not turned into "5".
    return v && v->isText() ? v->text() : std::string(fallback);
}

bool Variables::logicalOr(std::string_view name, bool fallback) const {
    const Value* v = find(name);
    return v && v->isLogical() ? v->logical() : fallback;
}

Decimal Variables::numberOr(std::string_view name, Decimal fallback) const {
    const Value* v = find(name);
    return v && v->isNumber() ? v->number() : fallback;
}

Value& Variables::ref(std::string_view name) {
    // The cast is sound because this object is not const here. A missing name throws as in get();
    // it is not created.
    return const_cast<Value&>(std::as_const(*this).get(name));
}

// Replaces the whole value, so a variable can change its kind.
void Variables::set(std::string_view name, Value v) {
    m_vars[text::upperAscii(name)] = std::move(v);
}

// Removing a name that does not exist does nothing.
void Variables::remove(std::string_view name) {
    m_vars.erase(text::upperAscii(name));
}

std::vector<std::string> Variables::names() const {
    std::vector<std::string> out;
    out.reserve(m_vars.size());
    for (const auto& [k, v] : m_vars)
        out.push_back(k);
    return out;
}

} // namespace cofferly
