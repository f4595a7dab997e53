#pragma once
// Variables: the session variables, looked up by name without regard to
// case. A Session starts with every variable of the suite's interface,
// created from one declarative table before any table is read.

#include "foundation/Value.h"

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace cofferly {

class Variables {
public:
    // Every session variable with its value at start.
    static Variables forSession();
    // The same with the programs folder (`progspath`) given, ending in "/".
    static Variables forSession(const std::string& programsFolder);

    bool has(std::string_view name) const;
    // Failure 12 ("Variable 'NAME' is not found.") when absent.
    const Value& get(std::string_view name) const;
    Value& ref(std::string_view name);
    // Assigns, creating the variable when it does not exist yet.
    void set(std::string_view name, Value v);
    void remove(std::string_view name);

    // Convenience reads; Failure 9 on the wrong kind.
    std::string text(std::string_view name) const { return get(name).text(); }
    Decimal number(std::string_view name) const { return get(name).number(); }
    bool logical(std::string_view name) const { return get(name).logical(); }
    cofferly::Date date(std::string_view name) const { return get(name).date(); }

    // Lenient reads for settings that may be missing or of another kind (a
    // session built by a test, an old start-up folder): `fallback` then,
    // never a Failure.
    std::string textOr(std::string_view name, std::string_view fallback = {}) const;
    bool logicalOr(std::string_view name, bool fallback = false) const;
    Decimal numberOr(std::string_view name, Decimal fallback = {}) const;

    std::size_t size() const { return m_vars.size(); }
    // Every name, upper case, in sorted order.
    std::vector<std::string> names() const;

private:
    const Value* find(std::string_view name) const;

    std::map<std::string, Value> m_vars; // key: upper-case name
};

} // namespace cofferly
