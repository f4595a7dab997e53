#include "runtime/access/AccessRights.h"

#include "platform/Dialogs.h"
#include "runtime/Session.h"
#include "tablestore/text/Text.h"

#include <algorithm>

namespace cofferly::runtime {

namespace {

// The text of the box that says a rights check could not read `wsecuser`.
std::string unreadableRightsText(const Decimal& bankno, const Failure& f) {
    return "The access rights could not be read, so account " + bankno.toString() +
           " is not available.\nError " + std::to_string(f.number()) + ": " + f.message();
}

// The four rights checks share one form; only the flag and the answer with
// protection off differ.
//
// The record is looked up by scanning `wsecuser` in record order (marked
// records hidden as the session hides them), not through tag BxUCD: another
// program may have appended a record without updating the index, or the
// index may be damaged, and a missed record would mean full rights. The
// table holds one record per restricted account and user, so the scan is
// short. Any failure while reading answers no rights and says so.
bool checkRight(Session& session, const Decimal& bankno, std::string_view flag, bool answerWhenOff,
                std::optional<Failure>* quiet = nullptr) {
    if (!session.vars.logical("pwon"))
        return answerWhenOff;
    session.tables.select("wsecuser");
    tablestore::Table& rights = session.tables.table("wsecuser");
    try {
        const std::string key =
            tablestore::str(bankno) + tablestore::str(session.vars.number("dbusercd"));
        rights.setOrder("");
        bool found = false;
        for (rights.goTop(); !rights.eof(); rights.skip()) {
            if (tablestore::str(rights.number("bankno")) +
                    tablestore::str(rights.number("usercd")) ==
                key) {
                found = true;
                break;
            }
        }
        const bool answer = found ? rights.logical(flag) : true;
        // Callers rely on the tag being current afterwards; the pointer stays
        // on the record found (or at the end).
        rights.setOrder("BxUCD");
        return answer;
    } catch (const Failure& f) {
        if (quiet) {
            if (!*quiet)
                *quiet = f;
            return false;
        }
        session.dialogs().messageBox(unreadableRightsText(bankno, f), platform::style::kStop,
                                     "Access rights");
        return false;
    }
}

} // namespace

bool CanIread(Session& session, const Decimal& pabankno) {
    return checkRight(session, pabankno, "readflag", true);
}

bool CanIreadQuietly(Session& session, const Decimal& pabankno, std::optional<Failure>& failure) {
    return checkRight(session, pabankno, "readflag", true, &failure);
}

void showUnreadableRights(Session& session, int accounts, const Failure& failure) {
    session.dialogs().messageBox(
        "The access rights could not be read, so " + std::to_string(accounts) +
            (accounts == 1 ? " account is" : " accounts are") + " not available.\nError " +
            std::to_string(failure.number()) + ": " + failure.message(),
        platform::style::kStop, "Access rights");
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
        throw Failure(err::kNoTableSelected, "No table is open in the current work area.",
                      "GO " + std::to_string(parmrecnum), "translock");
    table->go(parmrecnum);
    if (!table->lockRecord(parmrecnum))
        return false;

    session.vars.set("recnum", Value(static_cast<std::int64_t>(parmrecnum)));
    tablestore::Table& list = session.tables.table("wflocklist");
    std::vector<std::pair<std::string, tablestore::FieldValue>> row;
    for (const tablestore::FieldDef& f : list.fields()) {
        if (text::equalsNoCase(f.name, "recnum")) {
            row.emplace_back(f.name, Decimal::fromInt(parmrecnum));
            continue;
        }
        auto given = std::find_if(callerValues.begin(), callerValues.end(), [&](const auto& v) {
            return text::equalsNoCase(v.first, f.name);
        });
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
