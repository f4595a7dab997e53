/*
 * Turns the two record structures into field lists and appends each as one row through a shared
 * helper. The helper opens the table, appends, flushes and closes it again within one call, so no
 * error table stays open between failures. When the table store fails, the caller gets false and
 * the values go to the error output as text.
 */
#include "runtime/traps/ErrorRecords.h"

#include "runtime/Session.h"

#include <cstdio>
#include <utility>
#include <vector>

namespace cofferly::runtime {
namespace {

using Fields = std::vector<std::pair<std::string, tablestore::FieldValue>>;

tablestore::FieldValue num(int n) {
    return Decimal::fromInt(n);
}

// Opens `name` under a private alias, appends, closes. A failure of the
// table store here must not reach the trap slot again: it is reported on
// the error output, with the values that could not be kept.
bool appendRecord(Session& session, const std::string& name, const std::string& alias,
                  const Fields& values) {
    try {
        tablestore::Table& t = session.tables.open(name, alias);
        t.appendFrom(values);
        t.flush();
        session.tables.close(alias);
        return true;
    } catch (const std::exception& e) {
        // The failure may have come from the open itself, in which case there may be nothing to
        // close under this alias. A second exception is swallowed so that the values still get
        // printed below.
        try {
            session.tables.close(alias);
        } catch (const std::exception&) {
        }
        // Builds text such as ` progname="BS421" errnum=1`. A value that is neither text, number
        // nor date leaves just its name and the equals sign.
        std::string line;
        for (const auto& [field, v] : values) {
            line += " " + field + "=";
            if (const auto* s = std::get_if<std::string>(&v))
                line += "\"" + *s + "\"";
            else if (const auto* d = std::get_if<Decimal>(&v))
                line += d->toString();
            else if (const auto* dt = std::get_if<Date>(&v))
                line += dt->iso();
        }
        std::fprintf(stderr, "cofferly: cannot write %s (%s):%s\n", name.c_str(), e.what(),
                     line.c_str());
        return false;
    }
}

} // namespace

bool appendErrorFile(Session& session, const ErrorFileRecord& r) {
    const Fields values = {
        {"progname", r.program},       {"errnum", num(r.errnum)},      {"ermesage", r.ermesage},
        {"linenumb", num(r.linenumb)}, {"progcode", r.progcode},       {"progproc", r.progproc},
        {"errdate", r.when.date()},    {"errtime", r.when.timeText()},
    };
    return appendRecord(session, "errfile", "errfile", values);
}

bool appendErrorLog(Session& session, const std::string& folder, const ErrorLogRecord& r) {
    std::string dir = folder;
    // Folder settings written by other programs end in "\".
    for (char& c : dir)
        if (c == '\\')
            c = '/';
    // "data\common" becomes "data/common/" and the table name "data/common/errlog". An empty
    // folder stays empty, because a lone "/" would point at the root of the file system.
    if (!dir.empty() && dir.back() != '/')
        dir += '/';
    const Fields values = {
        {"erprog", r.erprog},         {"snippet", r.snippet},        {"ercode", r.ercode},
        {"ermess", r.ermess},         {"statmsg", r.statmsg},        {"errorno", num(r.errorno)},
        {"erline", num(r.erline)},    {"usercode", num(r.usercode)}, {"xdate", r.when.date()},
        {"xtime", r.when.timeText()},
    };
    // The alias stays "errlog" whatever the folder, so the helper can close the table without
    // knowing its path.
    return appendRecord(session, dir + "errlog", "errlog", values);
}

} // namespace cofferly::runtime
