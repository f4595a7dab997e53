#pragma once
// The little JSON that dbftool speaks: one flat object per line, values that
// are strings, numbers (kept as their exact text), true/false or null.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace cofferly::dbftool {

struct JsonValue {
    enum class Kind { Null, Bool, Number, String } kind = Kind::Null;
    bool boolean = false;
    std::string text; // number text or string contents (UTF-8)
};

using JsonObject = std::vector<std::pair<std::string, JsonValue>>;

// Parses one flat object; nullopt (with a reason) on anything else.
std::optional<JsonObject> parseObject(std::string_view line, std::string* error);

// Appends a JSON string literal. Bytes that are not valid UTF-8 are written
// as the code point of the same value (\u00XX), so output is always valid.
void appendString(std::string& out, std::string_view s);

} // namespace cofferly::dbftool
