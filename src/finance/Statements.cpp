/*
 * Un-reconciling folds an account's statements back into its first one, and a lookup finds the
 * statement still open. The un-reconcile collects and checks before it writes, then changes
 * `trans`, `bankstat` and `banks` in that order. Neither procedure restores the record positions
 * and orders it sets on the session's tables.
 */
#include "Statements.h"

#include "runtime/forms/TableUse.h"

#include "platform/Dialogs.h"

#include <vector>

namespace cofferly::finance {

using tablestore::FieldValue;
using tablestore::Table;

namespace {

struct NotedTransaction {
    std::uint32_t recnum = 0;
    std::int64_t statno = 0;
};

} // namespace

// With transactions on statements 3 and 5 and statement records 3, 4 and 5, all the transactions
// end on 3, records 4 and 5 are deleted and `laststatno` becomes 3.
bool UndoALL(Session& session, std::uint32_t pabkrecno) {
    Table& banks = session.tables.table("banks");
    Table& trans = session.tables.table("trans");
    Table& stats = session.tables.table("bankstat");

    banks.go(pabkrecno);
    const Decimal bankno = banks.number("bankno");
    const std::string accountKey = tablestore::str(bankno);

    // The account's transactions on a statement, in statement order.
    std::vector<NotedTransaction> moved;
    // The seek stops at the account's first transaction whatever the exact
    // setting says about a key shorter than the tag's; the account field of
    // the record reached decides.
    trans.setOrder("BxSno");
    runtime::seekNear(trans, FieldValue(accountKey));
    // Only record numbers are collected here. Replacing `statno` during the walk would change the
    // key of the order being walked, so records could be missed or met twice.
    for (; !trans.eof() && trans.number("bankno") == bankno; trans.skip()) {
        const std::int64_t statno = trans.number("statno").toInt();
        if (statno != kNoStatement)
            moved.push_back({trans.recNo(), statno});
    }
    const std::int64_t first = moved.empty() ? 0 : moved.front().statno;

    stats.setOrder("BxSno");
    runtime::seekNear(stats, FieldValue(accountKey));
    const bool hasStatement = !stats.eof() && stats.number("bankno") == bankno;
    // This test has to stay ahead of the first replace, so that a refusal leaves the data of all
    // three tables as it was.
    if (!hasStatement || stats.number("statno").toInt() != first) {
        session.dialogs().messageBox("Unable to perform this operation", platform::style::kQuestion,
                                     "Warning");
        return false;
    }

    const FieldValue firstNo(Decimal::fromInt(first));
    for (const auto& t : moved) {
        trans.go(t.recnum);
        trans.replace("statno", firstNo);
    }

    // Every statement record of the account, marked ones included.
    const std::uint32_t count = stats.recCount();
    // Deleting only marks a record, so the count taken before the loop still holds while
    // statements are being deleted.
    for (std::uint32_t r = 1; r <= count; ++r) {
        stats.go(r);
        if (stats.number("bankno") != bankno)
            continue;
        if (stats.number("statno").toInt() == first)
            stats.replace("complete", FieldValue(false));
        else if (!stats.deleted())
            stats.deleteRecord();
    }

    banks.go(pabkrecno);
    banks.replace("laststatno", firstNo);

    session.dialogs().messageBox("All statments in this account have been Un-Reconciled",
                                 platform::style::kInformation, "Confirmation");
    return true;
}

std::int64_t IncompStat(Session& session, std::int64_t pabankno) {
    Table& stats = session.tables.table("bankstat");
    stats.setOrder("laststatno");
    const Decimal bankno = Decimal::fromInt(pabankno);
    // The tag `laststatno` runs downwards, so the first record that begins with the account's key
    // is its highest statement. The account test below catches a seek that stopped at another
    // account.
    runtime::seekNear(stats, FieldValue(tablestore::str(bankno)));
    if (!stats.eof() && stats.number("bankno") == bankno && !stats.logical("complete"))
        return stats.number("statno").toInt();
    return kNoStatement;
}

} // namespace cofferly::finance
