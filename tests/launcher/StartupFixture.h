#pragma once
// Builds start-up and data folders for the launcher's tests (and the demo
// folder of tolvane_demo_folder) from the table dictionary: every table a
// start-up reads, with the records a case asks for.

#include <set>
#include <string>
#include <vector>

namespace cofferly::testing {

struct ProfileSpec {
    int usercd = 1;
    std::string username = "Main";
    bool lastlogin = false;
    bool showflag = false;
    bool altlang = false;
    std::string userfont;
    int userfontsz = 0;
    bool userfontbo = false;
    bool useclassic = false;
    bool usautosodd = false;
    std::string datefmt = "BRITISH";
};

inline ProfileSpec makeProfile(int usercd, std::string username) {
    ProfileSpec p;
    p.usercd = usercd;
    p.username = std::move(username);
    return p;
}

struct DbListSpec {
    int dbno = 1;
    std::string cdrvletter;
    std::string folderpath;
    std::string trypath;
};

struct StartupSpec {
    std::string fipath; // syspaths.fipath (the data folder)
    int startdbno = 0;
    std::string ugrempath = "https://guide.example/";
    std::string uglocpath = "../guide/";
    std::string prglogpath = "";
    std::vector<DbListSpec> dblist;
    // parametr
    bool useclassic = false;
    bool usautosodd = false;
    bool showflag = false;
    std::string sysissue = "UK";
    std::string datefmt = "BRITISH";
    std::string userfont = "DejaVu Sans";
    // language of captions' first record
    int altlangno = 2;
    std::string olangname = "Cymraeg";
    int oflagno = 7;
    int eflagno = 3;
    std::string progvertxt = " - Fersiwn:- ";
    std::vector<ProfileSpec> profiles = {makeProfile(1, "Main")};
    bool mydisksFilled = false;
    // Tables not to write at all, and tables to write as a damaged file.
    std::set<std::string> omit;
    std::set<std::string> damaged;
};

// Writes the start-up folder `dir` (ending in "/").
void buildStartupFolder(const std::string& dir, const StartupSpec& spec);
// Writes a data folder holding a wsecfile with the supervisor.
void buildDataFolder(const std::string& dir);

} // namespace cofferly::testing
