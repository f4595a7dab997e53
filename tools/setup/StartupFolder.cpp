/*
 * Builds the rows of every start-up table in memory and passes them to writeTable, one table at a
 * time, all into one folder. The text tables (captions, messages, uglinks, nodefile) are converted
 * from the records of SetupTexts; the other rows are fixed here or filled from StartupSettings.
 * Rows refer to each other by small numbers, such as the language and flag numbers, so the same
 * constants are used on both sides. Nothing is rolled back here: an exception part way leaves the
 * tables already written in the folder.
 */
#include "StartupFolder.h"

#include "Flags.h"
#include "SetupTexts.h"
#include "TableWriting.h"
#include "tablestore/text/Text.h"

#include <algorithm>

namespace cofferly::setup {

namespace {

// The settings that parametr holds and every profile copies: British dates,
// English texts with the flag shown so the other language is one click away,
// currencies shown, the tree-view selection screen, the window shade on.
Record sharedSettings() {
    // Both parametr and userpref start from this list, so a value changed here changes in both.
    // Fields that only one of them has, or that are set separately for each, are added by the
    // caller through with().
    return {{"datefmt", text("BRITISH")},   {"pa_altlang", logical(false)},
            {"showflag", logical(true)},    {"helper", logical(false)},
            {"wendleguy", logical(false)},  {"invoicmode", logical(false)},
            {"usetags", logical(false)},    {"uselodges", logical(false)},
            {"usesubcats", logical(true)},  {"usautosodd", logical(false)},
            {"easyadd", logical(false)},    {"useclassic", logical(false)},
            {"usebnkdt", logical(false)},   {"showcurr", logical(true)},
            {"shoprgnams", logical(false)}, {"devmode", logical(false)},
            {"windowshad", logical(true)},  {"clickout", logical(false)},
            {"chgfont", logical(false)},    {"userfont", text("")},
            {"userfontbo", logical(false)}, {"userfontsz", number(0)}};
}

// Takes `base` by value and appends to it, so the shared fields come first and the added ones
// after. Names are not compared: a field given in both lists would be in the record twice, so
// `more` must hold only names that `base` lacks.
Record with(Record base, const Record& more) {
    base.insert(base.end(), more.begin(), more.end());
    return base;
}

// The three fields that identify a caption go through upperAscii, while the caption texts are kept
// as they are in the file. Each row holds both languages, and altlangno ties the German one to the
// row of the language table with the same number.
std::vector<Record> captionRecords() {
    std::vector<Record> out;
    for (const CaptionText& c : captionTexts())
        out.push_back({{"formcd", text(text::upperAscii(c.formcd))},
                       {"dadname", text(text::upperAscii(c.dadname))},
                       {"labelname", text(text::upperAscii(c.labelname))},
                       {"ecaption", text(c.english)},
                       {"ocaption", text(c.german)},
                       {"canvary", logical(c.canvary)},
                       {"altlangno", number(kOtherLanguageNo)}});
    return out;
}

std::vector<Record> messageRecords() {
    std::vector<Record> out;
    for (const MessageText& m : messageTexts())
        out.push_back({{"callcode", text(m.callcode)},
                       {"mesage", text(m.english)},
                       {"omesage", text(m.german)},
                       {"altlangno", number(kOtherLanguageNo)},
                       {"descript", text(m.descript)}});
    return out;
}

// The summary of each guide link is left out, since uglinks gets only the code, the two addresses
// and the description.
std::vector<Record> guideRecords() {
    std::vector<Record> out;
    for (const GuideLink& g : guideLinks())
        out.push_back({{"callcode", text(g.callcode)},
                       {"ugremurl", text(g.remoteUrl)},
                       {"uglocurl", text(g.localUrl)},
                       {"descript", text(g.descript)}});
    return out;
}

// A heading has an empty progname and is written as a row like any other; `parent` is copied as it
// stands, with no check here that a node with that key exists.
std::vector<Record> nodeRecords() {
    std::vector<Record> out;
    for (const NodeText& n : nodeTexts())
        out.push_back({{"key", text(n.key)},
                       {"parent", text(n.parent)},
                       {"etext", text(n.english)},
                       {"otext", text(n.german)},
                       {"progname", text(n.progname)},
                       {"favourite", logical(n.favourite)},
                       {"showprognm", logical(false)},
                       {"padname", text(n.padname)}});
    return out;
}

// Screens whose help balloons are on until the user says otherwise.
std::vector<Record> balloonRecords() {
    // A screen not named here gets no row at all, rather than a row with showthem off.
    std::vector<Record> out;
    for (const char* form : {"BS000S01", "BS100S04", "BS403S02", "BS403S04", "MAINFORM", "MAINFRM2",
                             "MUSCREN4", "XH217S01"})
        out.push_back({{"formname", text(form)}, {"showthem", logical(true)}});
    return out;
}

// User-guide links open the local copy that the installer writes: the
// online address is a placeholder until a real one is set.
constexpr const char* kUserGuideChoice = "L";

} // namespace

// writeStartupFolder does not read this list, so a table added, removed or moved there must be
// changed here too, in the same position.
std::vector<std::string> startupTableNames() {
    return {"syspaths", "parametr", "userpref", "wsecfile", "formposn", "dblist",
            "mydisks",  "captions", "language", "flags",    "messages", "uglinks",
            "balloons", "nodefile", "formlist", "errfile"};
}

// The tables are written in the order of startupTableNames. The text files are read only when
// their table's turn comes, so a malformed captions file is found after seven tables have been
// written.
void writeStartupFolder(const StartupSettings& s) {
    // `dir` decides only where the files are written. Paths stored inside the tables are taken
    // from startupFolder and dataFolder, so they still hold after the files move out of a staging
    // folder: with startupFolder "/a/" and writeFolder "/a/new/", prglogpath is "/a/proglog/".
    // Both choices are members of `s`, so the reference stays valid for the whole call.
    const std::string& dir = s.writeFolder.empty() ? s.startupFolder : s.writeFolder;
    // startdbno 1 is the dbno of the single dblist row written below, and fipath is that row's
    // folder; the two tables must agree. The log path is joined without a separator, which is why
    // startupFolder has to end in "/".
    writeTable(dir, "syspaths",
               {{{"fipath", text(s.dataFolder)},
                 {"startdbno", number(1)},
                 {"ugrempath", text(kOnlineGuideAddress)},
                 {"uglocpath", text(kLocalGuideFolder)},
                 {"prglogpath", text(s.startupFolder + "proglog/")},
                 {"puconvaddr", text("")}}});
    // sysissue: any code but "CY" is the edition with currencies.
    writeTable(dir, "parametr",
               {with(sharedSettings(), {{"uskeepsafe", logical(false)},
                                        {"bkoverride", logical(false)},
                                        {"sysissue", text("STD4")},
                                        {"userguid", text(kUserGuideChoice)}})});
    // One profile is created, already marked as the last one logged in. screnimage may be empty,
    // which means no picture.
    writeTable(dir, "userpref",
               {with(sharedSettings(), {{"usercd", number(1)},
                                        {"username", text("Main Profile")},
                                        {"userword", text("")},
                                        {"lastlogin", logical(true)},
                                        {"screnimage", text(s.startupPicture)},
                                        {"uskeepsafe", logical(false)},
                                        {"userguid", text(kUserGuideChoice)},
                                        {"nagger", logical(true)}})});
    // The core database: the launcher falls back on it when the data
    // folder has no usable wsecfile.
    writeTable(
        dir, "wsecfile",
        {{{"usercd", number(1)}, {"username", text("Supervisor")}, {"purgedays", number(30)}}});
    // Tables without rows are still written, so that each name in startupTableNames has its table
    // in the folder.
    writeTable(dir, "formposn", {});
    // The data folder is given with its full path (trypath set), so no
    // drive letter is put in front of it.
    writeTable(dir, "dblist",
               {{{"dbno", number(1)},
                 {"cdrvletter", text("")},
                 {"folderpath", text(s.dataFolder)},
                 {"trypath", text(s.dataFolder)},
                 {"lastuseddt", date(s.today)},
                 {"lastusedti", text(s.timeOfDay)},
                 {"nowopen", logical(true)}}});
    // The launcher adds the first disk itself.
    writeTable(dir, "mydisks", {});
    writeTable(dir, "captions", captionRecords());
    // The altlangno here is the number that each caption and message row carries. oflagno and
    // eflagno point to the rows of the flags table written next.
    writeTable(dir, "language",
               {{{"altlangno", number(kOtherLanguageNo)},
                 {"olangname", text("Deutsch")},
                 {"oflagno", number(kGermanFlagNo)},
                 {"eflagno", number(kEnglishFlagNo)},
                 {"progvertxt", text(" - Programmversion:- ")},
                 {"pendingmsg", text("Übersetzung ausstehend")}}});
    // The flagno values must match oflagno and eflagno in the language row: 1 for the English
    // flag, 2 for the German one. The pictures are stored in the table itself as text fields.
    writeTable(dir, "flags",
               {{{"flagno", number(kEnglishFlagNo)}, {"flagstrpic", text(englishFlagPng())}},
                {{"flagno", number(kGermanFlagNo)}, {"flagstrpic", text(germanFlagPng())}}});
    writeTable(dir, "messages", messageRecords());
    writeTable(dir, "uglinks", guideRecords());
    writeTable(dir, "balloons", balloonRecords());
    writeTable(dir, "nodefile", nodeRecords());
    writeTable(dir, "formlist", {});
    writeTable(dir, "errfile", {});
}

} // namespace cofferly::setup
