/*
 * Finds, copies and reads test data, and fills the plain structs that tables are created from. A
 * test that needs a fixture first skips itself if the folder is absent, then copies the table's
 * whole file set into its own folder, so its writes go to the copy. Text loaded with readAll can
 * go straight into parseCsv, which drops a leading byte order mark. The functions are inline and
 * keep no state between calls, so several test sources can include them.
 */
#pragma once
// Helpers for the table-store tests: fixture paths, CSV, field and tag
// definitions; temporary folders and child processes come from
// tests/support.

#include "support/ChildProcess.h"
#include "support/FailureNumber.h"
#include "support/TempFolder.h"
#include "tablestore/Table.h"
#include "tablestore/text/Text.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <exception>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace cofferly::tablestore::test {

namespace fs = std::filesystem;
using cofferly::testing::failureNumber;
using cofferly::testing::inChild;
using cofferly::testing::spawn;
using cofferly::testing::TempFolder;
using cofferly::testing::waitFor;

// The build must define COFFERLY_FIXTURES_DIR as something a path can be made from.
inline fs::path fixturesDir() {
    return fs::path(COFFERLY_FIXTURES_DIR);
}

// Skips the test (with a message) when a fixture folder is absent.
#define REQUIRE_FIXTURE(sub)                                                                       \
    do {                                                                                           \
        if (!std::filesystem::is_directory(::cofferly::tablestore::test::fixturesDir() / (sub)))   \
            GTEST_SKIP() << "fixture folder missing: "                                             \
                         << (::cofferly::tablestore::test::fixturesDir() / (sub));                 \
    } while (0)

// Copies a fixture table with its memo and index files (any case) into `dir`;
// returns the copy's .dbf path. Copies are writable.
inline std::string copyTable(const fs::path& dbf, const fs::path& dir) {
    // Files are matched by stem without regard to case, whatever their extension, so SALES.CDX
    // comes along with sales.dbf.
    const std::string stem = dbf.stem().string();
    for (const auto& e : fs::directory_iterator(dbf.parent_path())) {
        if (!text::equalsNoCase(e.path().stem().string(), stem))
            continue;
        fs::path to = dir / e.path().filename();
        fs::copy_file(e.path(), to, fs::copy_options::overwrite_existing);
        // copy_file carries the source's permissions over, so a read-only fixture would give a
        // copy that tests couldn't write.
        fs::permissions(to, fs::perms::owner_read | fs::perms::owner_write,
                        fs::perm_options::replace);
    }
    return (dir / dbf.filename()).string();
}

// Binary mode keeps the bytes as they are. A file that can't be opened gives an empty string, not
// a failure.
inline std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void writeAll(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// RFC 4180 CSV (quoted fields may hold commas, quotes and line breaks).
inline std::vector<std::vector<std::string>> parseCsv(const std::string& text) {
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> row;
    std::string field;
    bool quoted = false;
    std::size_t i = text.rfind("\xEF\xBB\xBF", 0) == 0 ? 3 : 0;
    // Tells whether anything came after the last line break. It keeps "a\n" at one row instead of
    // adding an empty second one.
    bool any = false;
    for (; i < text.size(); ++i) {
        char c = text[i];
        any = true;
        if (quoted) {
            if (c == '"') {
                // Inside quotes a doubled quote stands for one: "a""b" gives a"b. A single one
                // ends the quoted part.
                if (i + 1 < text.size() && text[i + 1] == '"') {
                    field.push_back('"');
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                field.push_back(c);
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            row.push_back(std::move(field));
            // A moved-from string has no specified content, so it is cleared before it collects
            // the next field.
            field.clear();
        } else if (c == '\n' || c == '\r') {
            // CR LF counts as one break; a lone CR or LF ends the row too.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            row.push_back(std::move(field));
            field.clear();
            rows.push_back(std::move(row));
            row.clear();
            any = false;
        } else {
            field.push_back(c);
        }
    }
    // Adds a last row that has no line break. Text ending in "a," still gives two fields, the
    // second empty.
    if (any) {
        row.push_back(std::move(field));
        rows.push_back(std::move(row));
    }
    return rows;
}

// Width may stay 0 for types such as Integer, Date and Memo. Members not set here, such as
// autoinc, keep their defaults for the caller to change.
inline FieldDef fieldDef(std::string name, FieldType type, int width = 0, int decimals = 0,
                         bool nullable = false) {
    FieldDef f;
    f.name = std::move(name);
    f.type = type;
    f.width = width;
    f.decimals = decimals;
    f.nullable = nullable;
    return f;
}

// An empty forExpr means no FOR condition. Callers set candidate or unique on the result.
inline TagDef tagDef(std::string name, std::string expr, bool descending = false,
                     std::string forExpr = {}) {
    TagDef t;
    t.name = std::move(name);
    t.keyExpr = std::move(expr);
    t.descending = descending;
    t.forExpr = std::move(forExpr);
    return t;
}

} // namespace cofferly::tablestore::test
