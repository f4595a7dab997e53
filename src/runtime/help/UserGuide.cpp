/*
 * Turns a guide code into an address or path and hands it to the browser service. The lookup in
 * uglinks runs in a block of its own, which either fills the target or ends the call with a
 * message or the editing grid. A second message covers a page that could not be opened.
 */
#include "runtime/help/UserGuide.h"

#include "platform/Browser.h"
#include "platform/Dialogs.h"
#include "runtime/Session.h"
#include "runtime/forms/TableUse.h"
#include "runtime/help/UglinksGrid.h"
#include "runtime/traps/ErrorTraps.h"

namespace cofferly::runtime {

std::string ugCode(std::string_view helpcode) {
    // A code of one character or none has no tail to keep; "BS" gives "UG" as well, through an
    // empty tail.
    if (helpcode.size() < 2)
        return "UG";
    return "UG" + std::string(helpcode.substr(2));
}

std::string supportContact(Session& session) {
    // The default fills in only for a missing variable; one that exists but is blank stays blank.
    if (!session.vars.has("supportcontact"))
        session.vars.set("supportcontact", std::string(kDefaultSupportContact));
    return trim(session.vars.textOr("supportcontact"));
}

void showUGpage(Session& session, std::string_view ccd, std::string_view remorlocal) {
    session.vars.set("callcode", std::string(ccd));
    std::string target;
    {
        TableUse uglinks(session, "uglinks", "callcode");
        const int width = fieldWidth(*uglinks, "callcode", static_cast<int>(ccd.size()));
        // The key is padded to the field's width: at width 12, "UG403S0201" gets two trailing
        // blanks.
        if (!seekKey(*uglinks, padTo(ccd, width))) {
            session.dialogs().messageBox(
                "Cannot show Web Page\n\nERROR reference: URL record not found in UGLINKS for " +
                    std::string(ccd) + "\nPlease report this error to " + supportContact(session) +
                    " quoting the error reference",
                platform::style::kQuestion, "Warning");
            return;
        }
        const std::string remote = trim(uglinks->text("ugremurl"));
        const std::string local = trim(uglinks->text("uglocurl"));
        const bool staff = session.vars.logicalOr("wendleguy");
        // Tested whichever copy was asked for, so staff asking for the local page also get the
        // grid when the online address is blank. The page is not opened after editing.
        if (remote.empty() && staff) {
            editUglinks(session, *uglinks);
            return;
        }
        // The parts are joined as they are, so the stored path must bring its own trailing
        // separator. Any value other than "R" means the local copy.
        target = remorlocal == "R" ? trim(session.vars.textOr("ugrempath")) + remote
                                   : trim(session.vars.textOr("uglocpath")) + local;
    }
    if (session.browser().open(target))
        return;
    // Nothing on this computer took the page: say so, with where it is, so
    // the user can open it by hand.
    session.dialogs().messageBox(userGuideNotOpenedText(target), platform::style::kQuestion,
                                 "Warning");
}

std::string userGuideNotOpenedText(std::string_view target) {
    return "Cannot show the User Guide page\n\nNo program on this computer opened it:\n" +
           std::string(target);
}

} // namespace cofferly::runtime
