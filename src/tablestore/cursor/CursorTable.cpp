/*
 * Keeps a work table's records and memo values in process memory and serves the storage calls that
 * its WorkArea base declares. Record and memo numbers start at 1, so a number maps to the vector
 * position one below it. An append fills the autoincrement fields, stores the record and then
 * passes its new number to the index callback.
 */
#include "tablestore/cursor/CursorTable.h"

#include "tablestore/io/Errors.h"
#include "tablestore/text/Text.h"

#include <cstdio>

namespace cofferly::tablestore {

CursorTable::CursorTable(std::string alias, const std::vector<FieldDef>& fields,
                         const std::vector<TagDef>& tags, AccessSettings* settings)
    : WorkArea(alias, alias, buildLayout(fields, false, alias), settings) {
    // Unique among the live work tables of the process: the object's address.
    char buf[32];
    std::snprintf(buf, sizeof buf, "%p", static_cast<const void*>(this));
    m_path = "cursor:" + alias + "@" + buf;
    // Runs parallel to m_layout.fields, because storeAppend uses one index for both. An
    // autoincrement field starts at 1, and 0 marks a field to skip.
    for (const auto& f : m_layout.fields)
        m_autoNext.push_back(f.def.autoinc ? 1u : 0u);
    for (TagDef t : tags) {
        // Tag names are upper case, as a CDX stores them.
        t.name = text::upperAscii(t.name);
        // Key and FOR expressions compile against the layout's field definitions, which the base
        // constructor has already been given.
        auto key = KeyExpression::compile(t.keyExpr, m_layout.defs, m_layout.codePageMark);
        std::unique_ptr<KeyExpression> cond;
        if (!t.forExpr.empty())
            cond = KeyExpression::compile(t.forExpr, m_layout.defs, m_layout.codePageMark);
        addOrder(std::make_unique<MemoryOrder>(t, std::move(key), std::move(cond)));
    }
    resetPosition();
}

void CursorTable::loadRecord(std::uint32_t recno, std::string& out) const {
    // Zero must be refused before the subtraction below, where it would wrap to the largest
    // unsigned value.
    if (recno == 0 || recno > m_records.size())
        fail(err::kIndexProblem, m_path, "read record " + std::to_string(recno),
             "record is out of range");
    out = m_records[recno - 1];
}

void CursorTable::storeRecord(std::uint32_t recno, const std::string& rec) {
    // at() throws std::out_of_range for a number beyond the stored records.
    m_records.at(recno - 1) = rec;
}

std::uint32_t CursorTable::storeAppend(
    std::string& rec, const std::function<void(std::uint32_t, const std::string&)>& indexUpdate) {
    for (std::size_t i = 0; i < m_layout.fields.size(); ++i) {
        if (m_autoNext[i] == 0)
            continue;
        // Writes into the caller's record before it is copied to m_records, so the stored record
        // and the index callback both see the assigned number.
        encodeField(m_layout, m_layout.fields[i], rec, Decimal(m_autoNext[i], 0), *m_cp, nullptr,
                    m_path);
        ++m_autoNext[i];
    }
    m_records.push_back(rec);
    auto recno = static_cast<std::uint32_t>(m_records.size());
    indexUpdate(recno, rec);
    return recno;
}

std::string CursorTable::readMemo(std::uint32_t block) const {
    if (block == 0 || block > m_memos.size())
        reportCorruption(err::kMemoInvalid, m_path, "memo block out of range");
    return m_memos[block - 1];
}

std::uint32_t CursorTable::writeMemo(std::uint32_t, std::string_view data) {
    // Each write appends a new value and leaves earlier blocks as they were; the first write
    // returns block 1.
    m_memos.emplace_back(data);
    return static_cast<std::uint32_t>(m_memos.size());
}

// The factory that Table.h declares lives with the work table it makes, so
// that table/ never reaches into cursor/ (cursor/ builds on table/).
std::unique_ptr<Table> createCursor(std::string alias, const std::vector<FieldDef>& fields,
                                    const std::vector<TagDef>& tags, AccessSettings* settings) {
    return std::make_unique<CursorTable>(std::move(alias), fields, tags, settings);
}

} // namespace cofferly::tablestore
