/*
 * Links transaction elements to the tax categories of one year and reports what was done. An outer
 * walk over `trans` by date drives an inner walk over the elements of each transaction; each
 * element is looked up in `catsxags`, and an existing link is judged through `accgrps`. The counts
 * gathered on the way feed both the summary box and the return value.
 */
#include "TaxLinks.h"

#include "runtime/forms/TableUse.h"

#include "platform/Dialogs.h"

namespace cofferly::finance {

using tablestore::FieldValue;
using tablestore::Table;

// The first line shows even for a count of zero; the other lines appear only when their count is
// above zero.
std::string taxLinkSummary(const TaxLinkCounts& c) {
    std::string text = "Finished...\n\n" + std::to_string(c.linked) +
                       " Transaction elements were linked to Tax Accounting Categories";
    if (c.redundant > 0)
        text +=
            "\n" + std::to_string(c.redundant) + " redundant Transaction elements were unlinked";
    if (c.prelinked > 0)
        text += "\n" + std::to_string(c.prelinked) + " pre-linked Transactions were NOT changed";
    if (c.refreshed > 0)
        text += "\n" + std::to_string(c.refreshed) + " pre-linked Transactions were refreshed";
    return text;
}

// `linked` counts every link written, so replaced links count twice. Without `ovrw`, five mapped
// elements, two unlinked, one linked to this year and two to another, give linked 4, redundant 2
// and prelinked 1.
TaxLinkCounts PandLauto(Session& session, int txyr, Date frdate, Date todate, bool ovrw) {
    Table& trans = session.tables.table("trans");
    Table& elements = session.tables.table("expelts");
    Table& map = session.tables.table("catsxags");
    Table& groups = session.tables.table("accgrps");
    trans.setOrder("cheqdt");
    elements.setOrder("TRxELT");
    map.setOrder("TYRxCATNO");
    groups.setOrder("accgrpcd");

    const std::string yearKey = tablestore::str(static_cast<std::int64_t>(txyr));
    const Decimal year = Decimal::fromInt(txyr);
    TaxLinkCounts counts;

    // Near search starts the walk at the first transaction on or after `frdate` when none has that
    // very date.
    runtime::seekNear(trans, FieldValue(frdate));
    for (; !trans.eof() && trans.date("cheqdt") <= todate; trans.skip()) {
        const Decimal transno = trans.number("transno");
        // The transaction's first element, found by the first part of the key;
        // its transaction number decides, not the seek's hit flag.
        runtime::seekNear(elements, FieldValue(tablestore::str(transno)));
        for (; !elements.eof() && elements.number("transno") == transno; elements.skip()) {
            // The key is the year and the category number, each as STR() text. An element whose
            // category has no mapping for the year keeps whatever link it has and enters no count.
            if (!map.seek(FieldValue(yearKey + tablestore::str(elements.number("catno")))))
                continue;
            const std::string link = map.trimmed("accgrpcd");
            const std::string current = elements.trimmed("accgrpcd");
            if (!current.empty()) {
                if (ovrw) {
                    ++counts.refreshed;
                } else {
                    // The code is padded so that a short one cannot match a longer code that
                    // begins with it. A code missing from `accgrps` fails the test like one of
                    // another year, and is replaced.
                    const bool ofThisYear =
                        groups.seek(FieldValue(runtime::padToField(groups, "accgrpcd", current))) &&
                        groups.number("taxyrno") == year;
                    if (ofThisYear) {
                        ++counts.prelinked;
                        continue;
                    }
                    ++counts.redundant;
                }
            }
            elements.replace("accgrpcd", FieldValue(link));
            ++counts.linked;
        }
    }

    session.dialogs().messageBox(taxLinkSummary(counts), platform::style::kInformation,
                                 "Processing status report");
    return counts;
}

} // namespace cofferly::finance
