// The start-up steps, numbered as the launcher has always run them:
//  4  close every table; deleted records invisible from now on
//  5  start-up trap menuertrap ("MENU", the table being opened in `filename`)
//  6  operating-system version number
//  7  first search: the per-user start-up folder (messages on current systems)
//  8  older systems: the current folder, then the fixed fallback
//  9  the recorded message in one warning
// 10  the start-up folder becomes the current folder
// 11  dblist: every `nowopen` false
// 12  syspaths (failure: straight to step 20 with errtrapd set)
// 13  syspaths fields into variables; the start database's dblist record
// 14  folders of the user guide and program log
// 15  parametr: system-wide settings and the date format
// 16  captions and language (only with a found start-up folder)
// 17  userpref: one profile loads, several go to the profile screen
// 18  wsecfile of the data folder, else the core database, else cancel
// 19  mydisks: the first record when empty
// 20  selection screen, or the failure screen when syspaths or mydisks failed
// 21  trap removed, shutdown hook installed, links live
// 22  first module: BS429 with automatic standing orders, else XH217 on the
//     tree-view screen
// 23  static menu bar
#include "launcher/StartupSequence.h"

#include "foundation/VariableLoaders.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/SystemInfo.h"
#include "runtime/ErrorTrap.h"
#include "runtime/Session.h"
#include "runtime/folders/Folders.h"
#include "runtime/modules/Launching.h"
#include "runtime/traps/ErrorTraps.h"
#include "tablestore/Table.h"
#include "tablestore/io/FileLookup.h"
#include "tablestore/text/Text.h"

#include <QDir>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace cofferly::launcher {

namespace {

namespace fs = std::filesystem;

constexpr const char* kWarningTitle = "WARNING";
constexpr const char* kAnyUser = "Any User: Password Protection DISABLED";
constexpr const char* kXp2000 = "Error Code: XP2000 - Unable to locate Cofferly startup files";
constexpr const char* kMakerFolder = "Wendleworks/cofferly 4/";

std::string withSlash(std::string folder) {
    if (!folder.empty() && folder.back() != '/' && folder.back() != '\\')
        folder += '/';
    return folder;
}

bool isFolder(const std::string& path) {
    std::error_code ec;
    return !path.empty() && fs::is_directory(path, ec);
}

// A file of the folder by name, ignoring case (installations made on other
// systems name their tables in capitals).
bool folderHolds(const std::string& folder, const std::string& fileName) {
    return tablestore::entryNameNoCase(folder, fileName).has_value();
}

std::string hhmm(const DateTime& t) {
    char buf[16]; // room for any int the compiler cannot rule out
    std::snprintf(buf, sizeof buf, "%02d:%02d", t.hour(), t.minute());
    return buf;
}

} // namespace

StartupSequence::StartupSequence(Session& session, StartupHooks hooks, StartupOptions options)
    : m_session(session), m_hooks(std::move(hooks)), m_options(std::move(options)) {}

const std::vector<std::string>& StartupSequence::startupFiles() {
    static const std::vector<std::string> files = {"syspaths.dbf", "parametr.dbf", "userpref.dbf",
                                                   "wsecfile.dbf", "formposn.dbf"};
    return files;
}

bool StartupSequence::holdsStartupFiles(const std::string& folder) {
    if (!isFolder(folder))
        return false;
    return std::all_of(startupFiles().begin(), startupFiles().end(),
                       [&](const std::string& f) { return folderHolds(folder, f); });
}

double StartupSequence::versionNumber(const std::string& nameAndVersion) {
    std::string rest;
    for (unsigned char c : nameAndVersion)
        if (!std::isalpha(c))
            rest += static_cast<char>(c);
    // Leading blanks skipped; reading stops at the first character that
    // cannot continue a number.
    std::size_t i = 0;
    while (i < rest.size() && rest[i] == ' ')
        ++i;
    std::string number;
    bool point = false;
    if (i < rest.size() && (rest[i] == '-' || rest[i] == '+'))
        number += rest[i++];
    for (; i < rest.size(); ++i) {
        const char c = rest[i];
        if (std::isdigit(static_cast<unsigned char>(c)))
            number += c;
        else if (c == '.' && !point) {
            point = true;
            number += c;
        } else
            break;
    }
    return std::strtod(number.c_str(), nullptr);
}

std::string StartupSequence::platformVersionText(const Session& session) {
    // A host that reports a version of the other platform ("Windows 5.01") is
    // read as it stands. Every other host offers what the current systems
    // offer (a per-user application-data folder), so it reads as one.
    const std::string name = session.system().osName();
    if (name.rfind("Windows", 0) == 0)
        return name + " " + session.system().osVersion();
    return "Linux 6.00";
}

bool StartupSequence::errtrapd() const {
    return m_session.vars.logicalOr("errtrapd");
}

void StartupSequence::clearErrtrapd() {
    m_session.vars.set("errtrapd", Value(false));
}

void StartupSequence::warn(const std::string& text) {
    m_session.dialogs().messageBox(text, platform::style::kQuestion, kWarningTitle);
}

// One table open under the start-up trap. `errtrapd` is cleared before and
// tested after, as the trap raises it.
bool StartupSequence::openGuarded(const std::string& fileLabel, const std::string& statement,
                                  const std::function<void()>& open) {
    m_session.vars.set("filename", Value(fileLabel));
    clearErrtrapd();
    const bool ok = runtime::guard(m_session, statement, "MENU", open);
    return ok && !errtrapd();
}

void StartupSequence::findStartupFolder() {
    const bool current = m_osVersion >= 6;
    std::string message;
    const auto record = [&](const char* text) {
        if (current)
            message = text;
    };

    // 7: the first search, on every system.
    std::string candidate;
    if (!m_options.startupFolder.empty()) {
        candidate = withSlash(m_options.startupFolder);
    } else {
        const std::string local = runtime::getFOLDER(m_session, Value("LOCALAPPDATA"));
        if (local.empty()) {
            record("Unable to locate LocalAppDATA folder");
        } else if (!isFolder(local)) {
            m_lastTried = local;
            record("Expected LOCALAPPDATA folder does not exist");
        } else {
            candidate = withSlash(local) + kMakerFolder;
        }
    }
    if (!candidate.empty()) {
        m_lastTried = candidate;
        if (!isFolder(candidate)) {
            record("There are no Cofferly files for this User");
        } else if (!holdsStartupFiles(candidate)) {
            record("Folder exists, but Cofferly files are missing for this User");
        } else {
            m_session.vars.set("stpath", Value(candidate));
            m_found = true;
        }
    }

    // 8: older systems only.
    if (!current && !m_found) {
        if (holdsStartupFiles("./")) {
            m_found = true; // stpath stays "./"
            message.clear();
        } else {
            message = kXp2000;
            if (holdsStartupFiles(m_options.legacyFolder)) {
                m_session.vars.set("stpath", Value(m_options.legacyFolder));
                m_found = true;
                message.clear();
            }
        }
    }

    // 9
    m_message = message;
    if (!message.empty())
        warn("DO NOT START ANY COFFERLY PROGRAMS\nError Message: " + message +
             "\n\nMore info\nStart up data files must be copied to this folder (below) for "
             "Cofferly to work for this user profile\n" +
             m_lastTried);
}

void StartupSequence::openDblist() {
    m_dblistOpen =
        openGuarded("DBLIST", "USE dblist SHARED", [&] { m_session.tables.open("dblist"); });
    if (!m_dblistOpen)
        return;
    runtime::guard(m_session, "REPLACE ALL nowopen WITH .F.", "MENU", [&] {
        tablestore::Table& t = m_session.tables.table("dblist");
        for (t.goTop(); !t.eof(); t.skip())
            t.replace("nowopen", tablestore::FieldValue(false));
        t.flush();
    });
}

bool StartupSequence::readSyspaths() {
    const std::string stpath = m_session.vars.textOr("stpath");
    m_session.vars.set("fipath", Value(stpath));
    if (!openGuarded("SYSPATHS", "USE syspaths SHARED",
                     [&] { m_session.tables.open("syspaths"); })) {
        m_session.vars.set("oksyspaths", Value(false));
        m_session.vars.set("okfipath", Value(false));
        m_session.tables.close("dblist");
        return false;
    }
    m_session.vars.set("oksyspaths", Value(true));
    runtime::guard(m_session, "SCATTER MEMVAR", "MENU", [&] {
        tablestore::Table& sp = m_session.tables.table("syspaths");
        sp.goTop();
        // 13 and 14: every field by name, then the folders cleaned.
        loadFromRecord(m_session.vars, sp, LoadSource::Syspaths);
    });

    const Value& startdbno =
        m_session.vars.has("startdbno") ? m_session.vars.get("startdbno") : Value(0);
    if (m_dblistOpen && startdbno.isNumber() && !startdbno.number().isZero()) {
        runtime::guard(m_session, "SEEK startdbno", "MENU", [&] {
            tablestore::Table& db = m_session.tables.table("dblist");
            db.goTop();
            if (db.eof())
                return;
            db.setOrder("dbno");
            if (!db.seek(tablestore::FieldValue(startdbno.number())))
                return;
            // Drive letters belong to the other platform: a record without
            // one names its folder whole.
            const std::string drive = text::trim(db.text("cdrvletter"), text::kBlankOrTab);
            const std::string folder = text::trim(db.text("folderpath"), text::kBlankOrTab);
            const std::string dbFolder =
                text::trim(db.text("trypath"), text::kBlankOrTab).empty() && !drive.empty()
                    ? drive + ":" + folder
                    : folder;
            if (text::upperAscii(dbFolder) == text::upperAscii(m_session.vars.textOr("fipath"))) {
                const DateTime now = m_session.clock().now();
                db.replace("lastuseddt", tablestore::FieldValue(now.date()));
                db.replace("lastusedti", tablestore::FieldValue(hhmm(now)));
                db.replace("nowopen", tablestore::FieldValue(true));
                db.flush();
            }
        });
    }
    m_session.tables.close("dblist");
    m_session.tables.close("syspaths");
    return true;
}

bool StartupSequence::readParametr() {
    if (!openGuarded("PARAMETR", "USE parametr SHARED", [&] { m_session.tables.open("parametr"); }))
        return false;
    runtime::guard(m_session, "SCATTER MEMVAR", "MENU", [&] {
        tablestore::Table& p = m_session.tables.table("parametr");
        p.goTop();
        loadFromRecord(m_session.vars, p, LoadSource::Parametr, &m_session.dates);
    });
    m_session.tables.close("parametr");
    return true;
}

void StartupSequence::readLanguage() {
    Decimal altlangno;
    if (!openGuarded("CAPTIONS", "USE captions SHARED", [&] {
            tablestore::Table& c = m_session.tables.open("captions");
            c.goTop();
            altlangno = c.number("altlangno");
        })) {
        m_session.tables.close("captions"); // opened, but its record unreadable
        return;
    }
    m_session.tables.close("captions");
    if (!openGuarded("LANGUAGE", "USE language ORDER altlangno SHARED", [&] {
            tablestore::Table& l = m_session.tables.open("language");
            l.setOrder("altlangno");
        })) {
        m_session.tables.close("language"); // opened, but its tag missing
        m_session.vars.set("olangname", Value("ERROR"));
        return;
    }
    runtime::guard(m_session, "SEEK altlangno", "MENU", [&] {
        tablestore::Table& l = m_session.tables.table("language");
        if (l.seek(tablestore::FieldValue(altlangno)))
            loadFromRecord(m_session.vars, l, LoadSource::Language);
    });
    m_session.tables.close("language");
}

void StartupSequence::readUserpref() {
    if (!openGuarded("userpref", "USE userpref SHARED",
                     [&] { m_session.tables.open("userpref"); })) {
        warn("Failed to open the User Preferences file USERPREF\nIn: " +
             m_session.vars.textOr("fipath"));
        return;
    }
    int profiles = 0;
    runtime::guard(m_session, "COUNT TO nprofiles", "MENU", [&] {
        tablestore::Table& u = m_session.tables.table("userpref");
        u.goTop();
        if (!u.eof())
            loadFromRecord(m_session.vars, u, LoadSource::UserprefFirst);
        for (; !u.eof(); u.skip())
            ++profiles;
    });
    if (profiles > 1) {
        m_session.vars.set("oklogin", Value(false));
        if (m_hooks.chooseProfile)
            m_hooks.chooseProfile();
    } else if (profiles == 1) {
        runtime::guard(m_session, "SCATTER MEMVAR", "MENU", [&] {
            tablestore::Table& u = m_session.tables.table("userpref");
            u.goTop();
            loadFromRecord(m_session.vars, u, LoadSource::Userpref, &m_session.dates);
        });
    }
    // No profile at all: the parametr values stay, and `puusercd` 1.
    m_session.tables.close("userpref");
}

bool StartupSequence::testDatabase() {
    const std::string stpath = m_session.vars.textOr("stpath");
    const std::string datafolder = m_session.vars.textOr("fipath");
    if (openGuarded("WSECFILE", "USE (fipath + 'wsecfile') SHARED",
                    [&] { m_session.tables.open(datafolder + "wsecfile", "wsecfile"); })) {
        m_session.vars.set("dbusercd", Value(1));
        m_session.vars.set("dbusername", Value(kAnyUser));
        m_session.tables.close("wsecfile");
        return true;
    }
    m_session.vars.set("dbusercd", Value(0));
    m_session.vars.set("dbusername", Value("ERROR"));
    m_session.vars.set("fipath", Value(stpath));
    if (openGuarded("WSECFILE", "USE (stpath + 'wsecfile') SHARED",
                    [&] { m_session.tables.open(stpath + "wsecfile", "wsecfile"); })) {
        m_session.vars.set("dbusercd", Value(1));
        m_session.vars.set("dbusername", Value(kAnyUser));
        warn("The Core database has been opened\n\nCore Database located here: " + stpath);
        m_session.tables.close("wsecfile");
        return true;
    }
    warn("Failed to open the WSECFILE in the Core database\n\nCore Database located here: " +
         stpath + "\n\nProgram will Cancel");
    return false;
}

void StartupSequence::readMydisks() {
    if (!openGuarded("MYDISKS", "USE mydisks SHARED", [&] { m_session.tables.open("mydisks"); }))
        return;
    runtime::guard(m_session, "INSERT INTO mydisks", "MENU", [&] {
        tablestore::Table& d = m_session.tables.table("mydisks");
        d.goTop();
        if (!d.eof())
            return;
        const std::string stpath = m_session.vars.textOr("stpath");
        const std::string drive = stpath.substr(0, 1);
        d.appendFrom({{"drvletter", tablestore::FieldValue(drive)},
                      {"devicetype", tablestore::FieldValue(
                                         Decimal::fromInt(m_session.system().driveType(stpath)))},
                      {"mydiskname", tablestore::FieldValue(std::string("My Hard Disc"))},
                      {"vserialno", tablestore::FieldValue(runtime::DiskSerial(m_session, stpath))},
                      {"trypath", tablestore::FieldValue(std::string())}});
        d.flush();
    });
    m_session.tables.close("mydisks");
}

StartupResult StartupSequence::run() {
    // 4
    m_session.tables.closeAll();
    m_session.tables.settings.deletedHidden = true;
    // 5
    runtime::installMenuertrap(m_session);
    // 6
    m_osVersion = versionNumber(platformVersionText(m_session));
    // 7-9
    findStartupFolder();
    // 10: the start-up folder is where tables named without a folder open.
    const std::string stpath = m_session.vars.textOr("stpath");
    if (isFolder(stpath)) {
        QDir::setCurrent(QString::fromStdString(stpath));
        m_session.tables.defaultFolder = withSlash(QDir::currentPath().toStdString());
    }

    // 11-19
    openDblist();
    bool failed = !readSyspaths();
    if (!failed) {
        if (readParametr()) {
            if (m_found) {
                readLanguage();
                readUserpref();
            }
            if (!testDatabase())
                return StartupResult::Cancelled;
        }
        clearErrtrapd();
        readMydisks();
        failed = errtrapd();
    } else {
        m_session.vars.set("errtrapd", Value(true));
    }

    // 20
    if (!failed) {
        if (m_hooks.openSelectionScreen)
            m_hooks.openSelectionScreen(m_session.vars.logicalOr("puclassic"));
        m_session.vars.set("progname", Value("MENU"));
    } else {
        if (m_hooks.liveLinks)
            m_hooks.liveLinks();
        if (m_hooks.openFailureScreen)
            m_hooks.openFailureScreen(m_osVersion);
    }

    // 21
    runtime::removeTrap(m_session);
    if (m_hooks.installShutdownHook)
        m_hooks.installShutdownHook();
    if (m_hooks.liveLinks)
        m_hooks.liveLinks();

    // 22. The start runs as an entry from the event loop would: the trap
    // current by then is the module's own, and when it ends the program the
    // request to quit stands and the remaining steps still run.
    if (!failed) {
        runtime::eventEntry(m_session, "MENU", [&] {
            if (m_session.vars.logicalOr("puautosodd")) {
                m_session.vars.set("pugohome", Value(true));
                runtime::doProgramfromMenu(m_session, "BS429.exe");
            } else if (!m_session.vars.logicalOr("puclassic")) {
                runtime::doProgramfromMenu(m_session, "XH217.exe");
            }
        });
    }

    // 23
    if (m_hooks.putUpMenuBar)
        m_hooks.putUpMenuBar();
    return failed ? StartupResult::FailureScreen : StartupResult::Ready;
}

} // namespace cofferly::launcher
