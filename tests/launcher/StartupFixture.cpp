/*
 * Turns a StartupSpec into a folder of tables on disk. Each table goes through write, which
 * consults the omit and damaged sets by table name, so a case can spoil one table and leave the
 * rest whole. Records are lists of field names and values, built with three one-letter helpers.
 * The data folder is made separately and takes no notice of the spec, so a case that wants it
 * broken has to change it afterwards.
 */
#include "StartupFixture.h"

#include "foundation/TableDictionary.h"
#include "tablestore/Table.h"

#include <filesystem>
#include <fstream>

namespace cofferly::testing {

namespace {

using tablestore::FieldValue;
using Row = std::vector<std::pair<std::string, FieldValue>>;

// Taking a std::string turns a literal into one before FieldValue picks its constructor.
FieldValue t(const std::string& s) {
    return FieldValue(s);
}
// Numbers reach FieldValue as a Decimal.
FieldValue n(int v) {
    return FieldValue(Decimal::fromInt(v));
}
FieldValue b(bool v) {
    return FieldValue(v);
}

void write(const std::string& dir, const StartupSpec& spec, const std::string& name,
           const std::vector<Row>& rows) {
    // Checked before damaged, so a table named in both sets is left out altogether.
    if (spec.omit.count(name))
        return;
    // The .dbf exists but holds plain text, and no index is written: a check for the file's
    // presence passes while opening it as a table should fail.
    if (spec.damaged.count(name)) {
        std::ofstream(dir + name + ".dbf", std::ios::binary) << "this is not a table";
        return;
    }
    // An empty row list still gives a table with its full structure and no records.
    auto table = TableDictionary::standard().createTable(dir, name);
    for (const Row& r : rows)
        table->appendFrom(r);
    table->flush();
}

} // namespace

void buildStartupFolder(const std::string& dir, const StartupSpec& spec) {
    std::filesystem::create_directories(dir);
    write(dir, spec, "syspaths",
          {{{"fipath", t(spec.fipath)},
            {"startdbno", n(spec.startdbno)},
            {"ugrempath", t(spec.ugrempath)},
            {"uglocpath", t(spec.uglocpath)},
            {"prglogpath", t(spec.prglogpath)}}});
    // nowopen is set in every record, so a start-up that should mark none has to clear the flags;
    // a run that left them alone would be noticed.
    std::vector<Row> dbs;
    for (const DbListSpec& d : spec.dblist)
        dbs.push_back({{"dbno", n(d.dbno)},
                       {"cdrvletter", t(d.cdrvletter)},
                       {"folderpath", t(d.folderpath)},
                       {"trypath", t(d.trypath)},
                       {"nowopen", b(true)}});
    write(dir, spec, "dblist", dbs);
    write(dir, spec, "parametr",
          {{{"datefmt", t(spec.datefmt)},
            {"useclassic", b(spec.useclassic)},
            {"usautosodd", b(spec.usautosodd)},
            {"showflag", b(spec.showflag)},
            {"sysissue", t(spec.sysissue)},
            {"userfont", t(spec.userfont)},
            {"userfontsz", n(9)},
            {"userguid", t("R")}}});
    // userguid and nagger are the same for each profile; the other fields come from the spec, and
    // an empty list gives a userpref without records.
    std::vector<Row> profiles;
    for (const ProfileSpec& p : spec.profiles)
        profiles.push_back({{"usercd", n(p.usercd)},
                            {"username", t(p.username)},
                            {"lastlogin", b(p.lastlogin)},
                            {"showflag", b(p.showflag)},
                            {"pa_altlang", b(p.altlang)},
                            {"userfont", t(p.userfont)},
                            {"userfontsz", n(p.userfontsz)},
                            {"userfontbo", b(p.userfontbo)},
                            {"useclassic", b(p.useclassic)},
                            {"usautosodd", b(p.usautosodd)},
                            {"datefmt", t(p.datefmt)},
                            {"userguid", t("R")},
                            {"nagger", b(false)}});
    write(dir, spec, "userpref", profiles);
    // The start-up folder has a wsecfile of its own, which serves as the Core database when the
    // one in the data folder cannot be opened.
    write(dir, spec, "wsecfile", {{{"usercd", n(1)}, {"username", t("Supervisor")}}});
    write(dir, spec, "formposn", {});
    // altlangno of this first record selects the language record, so the two tables are given the
    // same number.
    write(
        dir, spec, "captions",
        {{{"formcd", t("XXXXXXXX")}, {"labelname", t("NONE")}, {"altlangno", n(spec.altlangno)}}});
    // The name is padded with blanks on both sides to show that the start-up trims it.
    write(dir, spec, "language",
          {{{"altlangno", n(spec.altlangno)},
            {"olangname", t("  " + spec.olangname + "  ")},
            {"oflagno", n(spec.oflagno)},
            {"eflagno", n(spec.eflagno)},
            {"progvertxt", t(spec.progvertxt)}}});
    // Left empty by default, which is the state in which the start-up adds a first record itself.
    std::vector<Row> disks;
    if (spec.mydisksFilled)
        disks.push_back({{"mydiskname", t("USB stick")},
                         {"drvletter", t("E")},
                         {"devicetype", n(2)},
                         {"vserialno", t("0000ABCD")},
                         {"trypath", t("/media/usb/")}});
    write(dir, spec, "mydisks", disks);
    write(dir, spec, "flags", {});
    write(dir, spec, "messages",
          {{{"callcode", t("BS-Reports")},
            {"mesage", t("Reports are started from the program tree.")},
            {"altlangno", n(spec.altlangno)}}});
    write(dir, spec, "uglinks", {});
    write(dir, spec, "balloons", {});
    write(dir, spec, "errfile", {});
    // The program tree: one heading with one favourite program.
    write(dir, spec, "nodefile",
          {{{"key", t("1_")},
            {"parent", t("0_")},
            {"etext", t("Transactions")},
            {"favourite", b(true)}},
           {{"key", t("2_")},
            {"parent", t("1_")},
            {"etext", t("Manage Transactions")},
            {"progname", t("BS421")},
            {"favourite", b(true)}}});
}

// Holds wsecfile alone, which is what the start-up opens to accept a data folder.
void buildDataFolder(const std::string& dir) {
    std::filesystem::create_directories(dir);
    auto table = TableDictionary::standard().createTable(dir, "wsecfile");
    table->appendFrom({{"usercd", n(1)}, {"username", t("Supervisor")}});
    table->flush();
}

} // namespace cofferly::testing
