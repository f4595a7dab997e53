#pragma once
// The ledger table the sharing, kill and bulk-append tests write: three
// tags, one of them on a long text so that leaves split often, and a memo.

#include "TestSupport.h"

#include <string>

namespace cofferly::tablestore::test {

inline std::string makeLedger(const TempFolder& dir, const std::string& name = "ledger.dbf") {
    const std::string path = dir.file(name);
    createTable(path,
                {fieldDef("who", FieldType::Character, 8), fieldDef("seq", FieldType::Numeric, 8),
                 fieldDef("text", FieldType::Character, 40), fieldDef("note", FieldType::Memo)},
                {tagDef("seq", "seq"), tagDef("who", "who+STR(seq,8)"), tagDef("text", "text")});
    return path;
}

// Varied leading bytes: little shared prefix, so the text tag's leaves fill fast.
inline std::string textFor(const std::string& who, int seq) {
    std::string t = std::to_string((seq * 7919) % 10007) + who + std::to_string(seq);
    t.resize(40, '.');
    return t;
}

} // namespace cofferly::tablestore::test
