#pragma once
// User-guide links: a help code's page in the online guide (`ugrempath` +
// `ugremurl`) or the local copy (`uglocpath` + `uglocurl`), looked up in
// `uglinks` (start-up folder, tag callcode) and opened through the Browser
// service.

#include <string>
#include <string_view>

namespace cofferly {
class Session;
}

namespace cofferly::runtime {

// The user-guide code of a text-help code: "UG" in place of the first two
// characters ("BS403S0201" -> "UG403S0201").
std::string ugCode(std::string_view helpcode);

// The support contact quoted in error boxes (`supportcontact`, created with
// its default when absent).
std::string supportContact(Session& session);

// Opens the page of `ccd`: online for "R", locally otherwise. Sets
// `callcode`. A code without a row shows the "Cannot show Web Page" box;
// for staff a row without an online address opens the table for editing.
// When no program opens the page (no browser, no desktop launcher for the
// local file), a box says so and gives the page's address or path.
void showUGpage(Session& session, std::string_view ccd, std::string_view remorlocal);

// That box's text for the page `target`.
std::string userGuideNotOpenedText(std::string_view target);

} // namespace cofferly::runtime
