/*
 * Carries out one dbftool command against one table and turns the outcome into an exit code. run
 * checks the command line, opens the table in the mode the command needs and passes it to one
 * handler; create gets only a path, as its table is yet to be made. Handlers may throw Usage,
 * which ends in exit 2, or Failure, which ends in exit 3, and run prints both. append catches its
 * own failures so that it can name the input line. dump --json and append share one format, so
 * jsonValue and fromJson must change together.
 */
#include "Commands.h"

#include "Json.h"
#include "tablestore/table/DbfTable.h"
#include "tablestore/text/Text.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <map>
#include <sstream>

namespace cofferly::dbftool {

using namespace cofferly::tablestore;

namespace {

// run prints this after the reason for every Usage it catches. A new command needs its line here
// and its place in run's check of known commands.
const char* kUsage =
    "usage: dbftool COMMAND TABLE [options]\n"
    "  info T                          version, code page, counts, lengths and fields\n"
    "  dump T [--tag NAME] [--deleted] [--json]\n"
    "  tags T                          name, key, FOR, asc/desc, unique/candidate, key count\n"
    "  seek T TAG KEY                  found RECNO | near RECNO | eof\n"
    "  verify T                        exit 1 and one line per problem when out of step\n"
    "  reindex T                       rebuild the structural index (and cut an unfinished "
    "append)\n"
    "  create T --field NAME:TYPE:LEN:DEC[:null][:autoinc] ... [--tag NAME:EXPR[:desc]] ...\n"
    "  append T                        JSON lines on stdin, as dump --json writes them\n"
    "  pack T                          remove the marked records for good, then reindex\n";

// Thrown for a mistake in the command line, as opposed to a Failure from the table engine. With an
// empty why, run prints the usage text alone.
struct Usage {
    std::string why;
};

// Shows the low eight bits as two digits, so 48 gives "0x30" and 5 gives "0x05".
std::string hex2(unsigned v) {
    const char* d = "0123456789abcdef";
    return std::string("0x") + d[(v >> 4) & 15] + d[v & 15];
}

std::string flagsText(const FieldDef& f) {
    std::string s;
    // The comma goes in front of every word but the first: a nullable autoinc field gives
    // "null,autoinc". A field without flags gives "-", so the column is never blank.
    auto add = [&](const char* w) { s += s.empty() ? w : std::string(",") + w; };
    if (f.nullable)
        add("null");
    if (f.binary)
        add("binary");
    if (f.autoinc)
        add("autoinc");
    return s.empty() ? "-" : s;
}

int info(DbfTable& t, std::ostream& out) {
    const DbfLayout& l = t.layout();
    out << "version " << hex2(l.version) << "\n";
    out << "codepage " << t.codePage().number() << " (mark " << hex2(l.codePageMark) << ")\n";
    out << "records " << t.headerCount() << "\n";
    out << "header " << l.headerLength << "\n";
    out << "record " << l.recordLength << "\n";
    out << "flags " << hex2(l.tableFlags) << "\n";
    // The type is printed as its letter, the same letter that typeOf accepts for create.
    for (const auto& f : l.fields)
        out << "field " << f.def.name << " " << static_cast<char>(f.def.type) << " " << f.def.width
            << " " << f.def.decimals << " " << flagsText(f.def) << "\n";
    return 0;
}

// Appends one value in the form fromJson reads back. The variant decides the form, and the field's
// type matters only for text: a Character value loses its trailing blanks, which are padding,
// while other text keeps them.
void jsonValue(std::string& line, const FieldDef& f, const FieldValue& v) {
    if (std::holds_alternative<Null>(v)) {
        line += "null";
    } else if (const auto* s = std::get_if<std::string>(&v)) {
        appendString(line, f.type == FieldType::Character ? text::trimRight(*s) : *s);
    } else if (const auto* d = std::get_if<Decimal>(&v)) {
        // The decimal goes out as a bare number from its own text and never passes through a
        // double, so no digits are lost to rounding.
        line += d->toString();
    } else if (const auto* dt = std::get_if<cofferly::Date>(&v)) {
        // An empty date has no ISO text, so it is written as null. fromJson turns that null back
        // into an empty date when the field is not nullable.
        if (dt->isEmpty())
            line += "null";
        else
            appendString(line, dt->iso());
    } else if (const auto* t = std::get_if<cofferly::DateTime>(&v)) {
        if (t->isEmpty())
            line += "null";
        else
            appendString(line, t->iso());
    } else if (const auto* b = std::get_if<bool>(&v)) {
        line += *b ? "true" : "false";
    }
}

// Formats a value for the tab-separated dump. Tabs and line ends inside text become blanks,
// because a raw one would shift the columns or split the record over two lines.
std::string plainValue(const FieldDef& f, const FieldValue& v) {
    if (std::holds_alternative<Null>(v))
        return ".NULL.";
    if (const auto* s = std::get_if<std::string>(&v)) {
        std::string x = f.type == FieldType::Character ? text::trimRight(*s) : *s;
        for (auto& c : x)
            if (c == '\t' || c == '\n' || c == '\r')
                c = ' ';
        return x;
    }
    if (const auto* d = std::get_if<Decimal>(&v))
        return d->toString();
    if (const auto* dt = std::get_if<cofferly::Date>(&v))
        return dt->iso();
    if (const auto* t = std::get_if<cofferly::DateTime>(&v))
        return t->iso();
    // Every other alternative has been handled above, so only bool is left. std::get would throw
    // std::bad_variant_access on a new kind of value, which therefore needs its own branch before
    // this line.
    return std::get<bool>(v) ? "true" : "false";
}

// The tag of that name (any case), or a usage error naming it.
void requireTag(DbfTable& t, const std::string& tag) {
    // Both sides are upper-cased, so "name" finds the tag NAME. Calling this before setOrder turns
    // a mistyped tag into a usage error, exit 2.
    for (const auto& d : t.tags())
        if (text::upperAscii(d.name) == text::upperAscii(tag))
            return;
    throw Usage{"no tag " + tag + " in " + t.path()};
}

// A table cut short (its header counts records the file does not hold) is
// reported: what the file holds was shown, but the output is not the table.
int reportCut(DbfTable& t, std::ostream& err) {
    const std::uint32_t missing = t.recordsMissing();
    if (missing == 0)
        return 0;
    // With 100 records in the header and 3 missing, the message says that the file holds 97 and
    // the last 3 are missing. The result is then exit 3, although the rows went to the output.
    err << "dbftool: error " << err::kNotATable << ": " << t.path() << ": the header counts "
        << t.headerCount() << " records, the file holds " << t.headerCount() - missing
        << "; the last " << missing << " are missing (reindex drops them)\n";
    return 3;
}

int dump(DbfTable& t, const std::vector<std::string>& opts, std::ostream& out, std::ostream& err) {
    bool json = false, deleted = false;
    std::string tag;
    // A --tag at the very end has no name after it, fails the i + 1 test and is reported as an
    // unknown option. When --tag is repeated, the last one wins.
    for (std::size_t i = 0; i < opts.size(); ++i) {
        if (opts[i] == "--json")
            json = true;
        else if (opts[i] == "--deleted")
            deleted = true;
        else if (opts[i] == "--tag" && i + 1 < opts.size())
            tag = opts[++i];
        else
            throw Usage{"unknown dump option " + opts[i]};
    }
    if (!tag.empty())
        requireTag(t, tag);
    const auto& fields = t.fields();
    // JSON objects name every field once, in upper case, as append reads them.
    std::vector<std::string> names;
    for (const auto& f : fields) {
        names.push_back(text::upperAscii(f.name));
        // The name just added counts itself once, so a count above 1 means an earlier field has
        // the same name in upper case. The plain dump prints no names and needs no such check.
        if (json && std::count(names.begin(), names.end(), names.back()) > 1)
            throw Failure(err::kNotATable, "field name " + names.back() + " occurs twice in " +
                                               t.path() + "; --json cannot name both");
    }
    // Hiding must be set before goTop, or a marked first record could already be the current one.
    // With --deleted the marked records are shown and carry their mark in the line.
    t.settings().deletedHidden = !deleted;
    t.setOrder(tag);
    for (t.goTop(); !t.eof(); t.skip()) {
        std::string line;
        if (json) {
            line = "{\"recno\":" + std::to_string(t.recNo()) +
                   ",\"deleted\":" + (t.deleted() ? "true" : "false");
            for (std::size_t i = 0; i < fields.size(); ++i) {
                line += ",";
                appendString(line, names[i]);
                line += ":";
                jsonValue(line, fields[i], t.value(static_cast<int>(i)));
            }
            line += "}";
        } else {
            line = std::to_string(t.recNo()) + "\t" + (t.deleted() ? "*" : " ");
            for (std::size_t i = 0; i < fields.size(); ++i)
                line += "\t" + plainValue(fields[i], t.value(static_cast<int>(i)));
        }
        out << line << "\n";
    }
    // The check comes after the loop so that a shortened table still yields all the rows it has
    // before the exit code says they are incomplete.
    return reportCut(t, err);
}

int tags(DbfTable& t, std::ostream& out) {
    cdx::CdxIndex* index = t.index();
    // A table without an index is not an error here: nothing is printed and the exit code is 0.
    if (!index)
        return 0;
    for (int i = 0; i < index->tagCount(); ++i) {
        const TagDef& d = index->tagInfo(i).def;
        // An absent FOR expression prints as "-", which keeps the number of columns fixed. A tag
        // that is both candidate and unique is shown as candidate.
        out << d.name << "\t" << d.keyExpr << "\t" << (d.forExpr.empty() ? "-" : d.forExpr) << "\t"
            << (d.descending ? "desc" : "asc") << "\t"
            << (d.candidate ? "candidate"
                : d.unique  ? "unique"
                            : "-")
            << "\t" << index->keyCount(i) << "\n";
    }
    return 0;
}

// Where a number beyond every value the tag can hold would be: past the
// last key (positive) or before the first (negative).
void seekBeyond(DbfTable& t, bool above, std::ostream& out) {
    if (!above)
        t.goTop();
    // A number below the range lands on the first record in the tag's order, and in an empty table
    // goTop leaves eof, which is then reported as such.
    if (above || t.eof())
        out << "eof\n";
    else
        out << "near " << t.recNo() << "\n";
}

// Converts the key text to the type the tag's keys have, then searches. The key kind comes from
// the open order, so setOrder has to run before the loop over the orders. Numbers outside the
// range of the key type are answered by seekBeyond without a search.
int seek(DbfTable& t, const std::string& tag, const std::string& key, std::ostream& out) {
    requireTag(t, tag);
    t.setOrder(tag);
    // Without near search a miss would have no neighbouring record to report, and the "near"
    // answer below depends on one.
    t.settings().nearSearch = true;
    KeyKind kind = KeyKind::Character;
    for (const auto& o : t.orders())
        if (o->tag().name == t.order())
            kind = o->kind();
    // Text is the starting assumption: for a character tag the key goes to the search exactly as
    // typed.
    FieldValue v = key;
    if (kind == KeyKind::Numeric || kind == KeyKind::Integer || kind == KeyKind::Currency) {
        auto d = Decimal::parse(key);
        if (!d) {
            // A well-formed number too large to hold exactly still has a place.
            char* end = nullptr;
            const double x = std::strtod(key.c_str(), &end);
            // strtod must consume the whole key. "12abc" stops at the "a" and is a usage error, as
            // are an empty key and "nan", which has no place in an order.
            if (key.empty() || end != key.c_str() + key.size() || std::isnan(x))
                throw Usage{"the tag takes a number: " + key};
            seekBeyond(t, x > 0, out);
            return 0;
        }
        // Integer keys hold 32 bits, currency keys 64 bits at 4 places.
        const Decimal low =
            kind == KeyKind::Integer ? Decimal::fromInt(INT32_MIN) : Decimal(INT64_MIN, 4);
        const Decimal high =
            kind == KeyKind::Integer ? Decimal::fromInt(INT32_MAX) : Decimal(INT64_MAX, 4);
        // Comparing as Decimal comes before any narrowing to the key's width. For an Integer tag
        // 3000000000 is above 2147483647, so the answer is eof, while -3000000000 goes to the
        // first record. Numeric keys skip this test.
        if (kind != KeyKind::Numeric && (*d < low || *d > high)) {
            seekBeyond(t, *d > high, out);
            return 0;
        }
        v = *d;
    } else if (kind == KeyKind::Date || kind == KeyKind::DateTime) {
        // Dropping the dashes turns 2024-03-15 into 20240315, the form fromDtos takes, so both
        // spellings work.
        std::string digits;
        for (char c : key)
            if (c != '-')
                digits.push_back(c);
        cofferly::Date d = cofferly::Date::fromDtos(digits);
        // An empty key is let through and searches for the empty date; any other text that gives
        // an empty date is a mistake.
        if (d.isEmpty() && !key.empty())
            throw Usage{"the tag takes a date (YYYY-MM-DD): " + key};
        // A DateTime tag is searched with a time part of 0, since the key text carries only a
        // date.
        v = kind == KeyKind::Date ? FieldValue(d) : FieldValue(cofferly::DateTime::fromParts(d, 0));
    }
    // The result of seek must be tested before eof: a miss with a neighbour leaves the table on
    // that record, and a miss without one leaves it at eof.
    if (t.seek(v))
        out << "found " << t.recNo() << "\n";
    else if (!t.eof())
        out << "near " << t.recNo() << "\n";
    else
        out << "eof\n";
    return 0;
}

int verify(DbfTable& t, std::ostream& out) {
    auto problems = t.verify();
    for (const auto& p : problems)
        out << p << "\n";
    // Problems are a result and not a failure, so they go to the output with exit 1, apart from
    // exit 3 for a table that could not be read.
    return problems.empty() ? 0 : 1;
}

FieldType typeOf(const std::string& s) {
    static const std::string kTypes = "CNFDLMTIYBVQGW";
    // The length test comes first, so s[0] is read only when there is exactly one character.
    // Lower-case letters are accepted: "c" becomes C, whose character code is the enum's value.
    if (s.size() != 1 || kTypes.find(text::upperAscii(s[0])) == std::string::npos)
        throw Usage{"unknown field type " + s};
    return static_cast<FieldType>(text::upperAscii(s[0]));
}

// Cuts s at sep into at most maxParts parts, the last of which keeps whatever is left, separators
// included. Empty parts are kept, so "FLAG:L::0" gives FLAG, L, an empty part and 0. An empty s
// gives one empty part.
std::vector<std::string> split(const std::string& s, char sep, std::size_t maxParts) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (parts.size() + 1 < maxParts) {
        std::size_t at = s.find(sep, start);
        if (at == std::string::npos)
            break;
        parts.push_back(s.substr(start, at - start));
        start = at + 1;
    }
    parts.push_back(s.substr(start));
    return parts;
}

// Builds the field and tag definitions from the options, checks them as a whole and only then
// creates the table. Options may come in any order, but fields keep the order in which they were
// given.
int create(const std::string& path, const std::vector<std::string>& opts) {
    std::vector<FieldDef> fields;
    std::vector<TagDef> tagDefs;
    for (std::size_t i = 0; i < opts.size(); ++i) {
        if (opts[i] == "--field" && i + 1 < opts.size()) {
            auto p = split(opts[++i], ':', 16);
            if (p.size() < 2)
                throw Usage{"--field NAME:TYPE:LEN:DEC"};
            FieldDef f;
            f.name = p[0];
            f.type = typeOf(p[1]);
            try {
                // Width and decimals may be left out or empty and are then 0, so FLAG:L::0:null
                // works. stoi throws on text without a number and on overflow, and both become a
                // usage error.
                f.width = p.size() > 2 && !p[2].empty() ? std::stoi(p[2]) : 0;
                f.decimals = p.size() > 3 && !p[3].empty() ? std::stoi(p[3]) : 0;
            } catch (const std::exception&) {
                throw Usage{"bad width or decimals in " + opts[i]};
            }
            // Flags start at the fifth part, so a field with flags must spell out the LEN and DEC
            // places, even if empty.
            for (std::size_t k = 4; k < p.size(); ++k) {
                if (p[k] == "null")
                    f.nullable = true;
                else if (p[k] == "autoinc")
                    f.autoinc = true;
                else if (p[k] == "binary")
                    f.binary = true;
                else
                    throw Usage{"unknown field flag " + p[k]};
            }
            fields.push_back(f);
        } else if (opts[i] == "--tag" && i + 1 < opts.size()) {
            // NAME:EXPR[:desc]; the expression may itself hold colons only
            // when the order is given.
            std::string spec = opts[++i];
            TagDef t;
            // Only the first colon separates the name, so the rest can be searched for an order
            // suffix from its end.
            auto colon = spec.find(':');
            if (colon == std::string::npos)
                throw Usage{"--tag NAME:EXPR[:desc]"};
            t.name = spec.substr(0, colon);
            t.keyExpr = spec.substr(colon + 1);
            for (const char* suffix : {":desc", ":asc"}) {
                std::string sfx(suffix);
                // NAME:UPPER(NAME):desc leaves UPPER(NAME) with descending set. The strict size
                // test keeps a suffix from using up the whole expression.
                if (t.keyExpr.size() > sfx.size() &&
                    t.keyExpr.compare(t.keyExpr.size() - sfx.size(), sfx.size(), sfx) == 0) {
                    t.descending = sfx == ":desc";
                    t.keyExpr.resize(t.keyExpr.size() - sfx.size());
                }
            }
            tagDefs.push_back(t);
        } else {
            throw Usage{"unknown create option " + opts[i]};
        }
    }
    if (fields.empty())
        throw Usage{"create needs at least one --field"};
    // A definition the engine refuses came from the command line, so its Failure is turned into a
    // usage error. A Failure from createTable itself stays one and ends in exit 3.
    try {
        DbfTable::checkDefinition(path, fields, tagDefs);
    } catch (const Failure& f) {
        throw Usage{f.message()};
    }
    createTable(path, fields, tagDefs);
    return 0;
}

// Turns one JSON value into the type its field takes, or throws a Failure with kTypeMismatch.
// append catches it and reports the message with the line number, so the path and field name are
// in the text.
FieldValue fromJson(const FieldDef& f, const JsonValue& v, const std::string& path) {
    using K = JsonValue::Kind;
    if (v.kind == K::Null) {
        // Undoes the null that jsonValue writes for an empty date. In a nullable field null stays
        // Null, so an empty date there comes back as Null.
        if (f.type == FieldType::Date && !f.nullable)
            return cofferly::Date();
        if (f.type == FieldType::DateTime && !f.nullable)
            return cofferly::DateTime();
        return Null{};
    }
    switch (f.type) {
    case FieldType::Numeric:
    case FieldType::Float:
    case FieldType::Integer:
    case FieldType::Currency:
    case FieldType::Double: {
        // A number may also come as a quoted string, so 12.50 and "12.50" give the same value.
        // Both kinds carry their text unconverted, and parsing it as Decimal avoids a detour
        // through double.
        auto d = v.kind == K::Number || v.kind == K::String ? Decimal::parse(v.text) : std::nullopt;
        if (!d)
            throw Failure(err::kTypeMismatch, "field " + f.name + " takes a number (" + path + ")");
        return *d;
    }
    case FieldType::Logical:
        if (v.kind != K::Bool)
            throw Failure(err::kTypeMismatch,
                          "field " + f.name + " takes true or false (" + path + ")");
        return v.boolean;
    case FieldType::Date:
    case FieldType::DateTime: {
        if (v.kind != K::String)
            throw Failure(err::kTypeMismatch,
                          "field " + f.name + " takes a date text (" + path + ")");
        const std::string& s = v.text;
        int y = 0, mo = 0, d = 0, h = 0, mi = 0, sec = 0;
        // sscanf returns how many numbers it read, and the parts not reached stay 0. "2024-03-15"
        // reads 3 and means midnight, "2024-03-15T09:30" reads 5 with 0 seconds, and "2024-03"
        // reads 2 and is refused.
        int n = std::sscanf(s.c_str(), "%d-%d-%dT%d:%d:%d", &y, &mo, &d, &h, &mi, &sec);
        if (n < 3 || !cofferly::Date::isValidYmd(y, mo, d))
            throw Failure(err::kTypeMismatch,
                          "field " + f.name + ": not a date: " + s + " (" + path + ")");
        cofferly::Date date = cofferly::Date::fromYmd(y, mo, d);
        if (f.type == FieldType::Date)
            return date;
        return cofferly::DateTime(date, h, mi, sec);
    }
    default:
        if (v.kind != K::String)
            throw Failure(err::kTypeMismatch, "field " + f.name + " takes a string (" + path + ")");
        return v.text;
    }
}

// Text for a character field must fit and every character must exist in
// the table's code page: the engine would cut it or write "?" without a word.
std::string textProblem(const DbfTable& t, const FieldDef& f, const std::string& utf8) {
    // Binary fields hold text that is not converted through the code page, and other types are no
    // text at all, so neither is checked.
    if (f.binary || (f.type != FieldType::Character && f.type != FieldType::Varchar &&
                     f.type != FieldType::Memo))
        return {};
    // The text is converted to the code page and back; any difference means that some character
    // was lost on the way. The converted form is also what counts for the width, since "é" is two
    // bytes in UTF-8 but one in a single-byte code page.
    const std::string stored = t.codePage().fromUtf8(utf8);
    if (t.codePage().toUtf8(stored) != utf8)
        return "field " + text::upperAscii(f.name) + ": the text holds characters code page " +
               std::to_string(t.codePage().number()) + " does not have";
    // Memo text has no fixed width in the record, so only its characters are checked.
    if (f.type != FieldType::Memo && stored.size() > static_cast<std::size_t>(f.width))
        return "field " + text::upperAscii(f.name) + ": " + std::to_string(stored.size()) +
               " characters do not fit in " + std::to_string(f.width);
    return {};
}

// One record per line. The first line that cannot be written in full stops
// the run (exit 3) with its number and the reason; every message says how
// many records the lines before it added, and those stay written. Lines are
// appended in batches (Table::appendBatch): a batch is counted whole or not
// at all, so a refused write names the first line of a batch that is not
// in the table (a batch refused before it was written is appended again
// one line at a time, so that the stop is at the line refused).
int append(DbfTable& t, std::istream& in, std::ostream& err) {
    // Bounds how many parsed records are held in memory at once, whatever the length of the input.
    constexpr std::size_t kBatch = 10000;
    std::string line;
    int lineNo = 0;
    std::uint64_t written = 0;
    std::vector<Table::NewRecord> batch;
    std::vector<int> lines; // the line of each record of the batch
    // Prints the reason and the number of records written, then gives the exit code. It does not
    // flush a batch, so callers must have dealt with pending records first or the count would
    // leave them out.
    auto stop = [&](int at, const std::string& why) {
        err << "dbftool: line " << at << ": " << why << "\n"
            << "dbftool: " << written << " records appended before line " << at
            << ", nothing from it or after it\n";
        return 3;
    };
    // Appends the batch; on a refused write the line to name (0: none).
    auto flushBatch = [&](int nextLine) -> std::pair<int, std::string> {
        // The end of the input may find the batch empty, as when the record count is an exact
        // multiple of kBatch, and that counts as success.
        if (batch.empty())
            return {0, {}};
        // Set by appendBatch even when it throws. It is the only sign here of whether a failed
        // batch reached the table.
        std::uint32_t counted = 0;
        try {
            t.appendBatch(batch, &counted);
            written += batch.size();
            batch.clear();
            lines.clear();
            return {0, {}};
        } catch (const Failure& f) {
            // The batch is counted whole (its index update failed) or not at
            // all; other writers' appends beside it do not tell which.
            if (counted != 0) {
                // The records are in the table, so appending them again would duplicate them. They
                // count as written, and the line to name is the first one after the batch.
                written += batch.size();
                return {nextLine, "error " + std::to_string(f.number()) + ": " + f.message()};
            }
        }
        // Nothing of it was written: one record at a time, so that the lines
        // before the one refused (a duplicate candidate key, a full disk) stay.
        for (std::size_t i = 0; i < batch.size(); ++i) {
            std::uint32_t one = 0;
            try {
                t.appendBatch({batch[i]}, &one);
            } catch (const Failure& f) {
                const std::string why = "error " + std::to_string(f.number()) + ": " + f.message();
                if (one == 0)
                    return {lines[i], why};
                // Counted, its keys refused: the record is in, the stop after it.
                ++written;
                return {i + 1 < batch.size() ? lines[i + 1] : nextLine, why};
            }
            ++written;
        }
        batch.clear();
        lines.clear();
        return {0, {}};
    };
    try {
        while (std::getline(in, line)) {
            ++lineNo;
            // Blank lines are skipped but still counted, so that messages give the line number an
            // editor shows.
            if (line.find_first_not_of(" \t\r") == std::string::npos)
                continue;
            std::string why;
            auto obj = parseObject(line, &why);
            Table::NewRecord rec;
            if (obj) {
                for (const auto& [name, v] : *obj) {
                    // The record number in a dump line is ignored, because appended records get
                    // new numbers at the end of the table.
                    if (name == "recno")
                        continue;
                    if (name == "deleted") {
                        // Anything other than a plain true leaves the record unmarked.
                        rec.deleted = v.kind == JsonValue::Kind::Bool && v.boolean;
                        continue;
                    }
                    int i = t.fieldIndex(name);
                    if (i < 0) {
                        why = "no field " + name;
                        break;
                    }
                    const FieldDef& f = t.fields()[static_cast<std::size_t>(i)];
                    FieldValue value;
                    try {
                        value = fromJson(f, v, t.path());
                    } catch (const Failure& e) {
                        why = e.message();
                        break;
                    }
                    // Only values that ended up as text are checked. The first problem leaves the
                    // loop with why set, and the half-built record is dropped below.
                    if (const auto* text = std::get_if<std::string>(&value))
                        if (std::string p = textProblem(t, f, *text); !p.empty()) {
                            why = p;
                            break;
                        }
                    rec.values.emplace_back(name, std::move(value));
                }
            }
            // parseObject fills why when it fails, and the loop fills it for a field that cannot
            // be stored, so one test covers both. If flushing the earlier lines fails, that stop
            // comes first, as it concerns an earlier line.
            if (!obj || !why.empty()) {
                // The lines before this one are appended first.
                if (auto [at, failure] = flushBatch(lineNo); at != 0)
                    return stop(at, failure);
                return stop(lineNo, why);
            }
            // lines and batch grow and are cleared together: lines[i] must stay the input line of
            // batch[i].
            lines.push_back(lineNo);
            batch.push_back(std::move(rec));
            // This line is already in the batch, so the first line after the batch is lineNo + 1.
            // For a bad line above it is lineNo itself, which was never added.
            if (batch.size() >= kBatch)
                if (auto [at, failure] = flushBatch(lineNo + 1); at != 0)
                    return stop(at, failure);
        }
        // Writes what is left over after the last full batch; without it, input shorter than
        // kBatch would add nothing.
        if (auto [at, failure] = flushBatch(lineNo + 1); at != 0)
            return stop(at, failure);
        // Flushing inside the try lets a failure here still be reported as a stop, not as success.
        t.flush();
    } catch (const Failure& f) {
        return stop(lineNo, "error " + std::to_string(f.number()) + ": " + f.message());
    }
    return 0;
}

} // namespace

int run(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
        std::ostream& err) {
    try {
        // Every command needs a table, so two arguments are the minimum, and the iterator
        // args.begin() + 2 below relies on it.
        if (args.size() < 2)
            throw Usage{""};
        const std::string& cmd = args[0];
        const std::string& path = args[1];
        const std::vector<std::string> rest(args.begin() + 2, args.end());
        // The command line is checked before any file is touched.
        const bool known = cmd == "create" || cmd == "dump" ||
                           ((cmd == "info" || cmd == "tags" || cmd == "verify" ||
                             cmd == "reindex" || cmd == "append" || cmd == "pack") &&
                            rest.empty()) ||
                           (cmd == "seek" && rest.size() == 2);
        if (!known)
            throw Usage{"unknown command or arguments: " + cmd};
        // Must come before the open below, which expects a table that already exists.
        if (cmd == "create")
            return create(path, rest);
        const bool alone = cmd == "reindex" || cmd == "pack";
        // Rebuilding or packing rewrites the table and needs it alone, append works beside other
        // users, and the commands that only look open it read-only.
        const OpenMode mode = alone             ? OpenMode::Exclusive
                              : cmd == "append" ? OpenMode::Shared
                                                : OpenMode::ReadOnly;
        auto t = DbfTable::open(path, mode, nullptr, {});
        if (cmd == "info")
            return info(*t, out);
        if (cmd == "dump")
            return dump(*t, rest, out, err);
        if (cmd == "tags")
            return tags(*t, out);
        if (cmd == "seek")
            return seek(*t, rest[0], rest[1], out);
        if (cmd == "verify")
            return verify(*t, out);
        if (cmd == "reindex") {
            // A count of 0 prints nothing, so output from reindex means that the header had
            // counted records the file did not hold.
            if (const std::uint32_t dropped = t->reindex())
                out << "dropped " << dropped << " records past the end of the file\n";
            return 0;
        }
        if (cmd == "append")
            return append(*t, in, err);
        // Only pack is left, since the check at the top let no other command through. A new
        // command needs its branch before this line.
        out << "removed " << t->pack() << "\n";
        return 0;
    } catch (const Usage& u) {
        if (!u.why.empty())
            err << "dbftool: " << u.why << "\n";
        err << kUsage;
        return 2;
    } catch (const Failure& f) {
        err << "dbftool: error " << f.number() << ": " << f.message() << "\n";
        return 3;
    }
}

} // namespace cofferly::dbftool
