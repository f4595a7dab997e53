#include "runtime/access/AccessRights.h"

#include "runtime/Session.h"

#include <algorithm>
#include <cctype>

namespace cofferly::runtime {

namespace {

constexpr int kNoTableSelected = 52; // "No table is open in the current work area."

// The four rights checks share one form; only the flag and the answer with
// protection off differ.
bool checkRight(Session& session, const Decimal& bankno, std::string_view flag,
                bool answerWhenOff) {
    if (!session.vars.logical("pwon"))
        return answerWhenOff;
    session.tables.select("wsecuser");
    tablestore::Table& rights = session.tables.table("wsecuser");
    rights.setOrder("BxUCD");
    const std::string key =
        tablestore::str(bankno) + tablestore::str(session.vars.number("dbusercd"));
    if (rights.seek(tablestore::FieldValue(key)))
        return rights.logical(flag);
    return true;
}

bool sameName(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::toupper(static_cast<unsigned char>(x)) ==
               std::toupper(static_cast<unsigned char>(y));
    });
}

} // namespace

bool CanIread(Session& session, const Decimal& pabankno) {
    return checkRight(session, pabankno, "readflag", true);
}

bool CanIwrite(Session& session, const Decimal& pabankno) {
    return checkRight(session, pabankno, "writeflag", true);
}

bool CanITransfer(Session& session, const Decimal& pabankno) {
    return checkRight(session, pabankno, "transfers", true);
}

bool CanIoverride(Session& session, const Decimal& pabankno) {
    return checkRight(session, pabankno, "override", false);
}

bool translock(Session& session, std::uint32_t parmrecnum,
               const std::vector<std::pair<std::string, tablestore::FieldValue>>& callerValues) {
    tablestore::Table* table = session.tables.selected();
    if (!table)
        throw Failure(kNoTableSelected, "No table is open in the current work area.",
                      "GO " + std::to_string(parmrecnum), "translock");
    table->go(parmrecnum);
    if (!table->lockRecord(parmrecnum))
        return false;

    session.vars.set("recnum", Value(static_cast<std::int64_t>(parmrecnum)));
    tablestore::Table& list = session.tables.table("wflocklist");
    std::vector<std::pair<std::string, tablestore::FieldValue>> row;
    for (const tablestore::FieldDef& f : list.fields()) {
        if (sameName(f.name, "recnum")) {
            row.emplace_back(f.name, Decimal::fromInt(parmrecnum));
            continue;
        }
        auto given = std::find_if(callerValues.begin(), callerValues.end(),
                                  [&](const auto& v) { return sameName(v.first, f.name); });
        if (given != callerValues.end())
            row.emplace_back(f.name, given->second);
        else if (session.vars.has(f.name))
            row.emplace_back(f.name, session.vars.get(f.name).toField());
    }
    list.appendFrom(row);
    return true;
}

Date getSafeDt(Session& session, const Decimal& pabankno) {
    session.tables.select("banks");
    tablestore::Table& banks = session.tables.table("banks");
    banks.setOrder("bankno");
    if (banks.seek(tablestore::FieldValue(pabankno)))
        return banks.date("keepsafedt");
    return Date();
}

} // namespace cofferly::runtime
