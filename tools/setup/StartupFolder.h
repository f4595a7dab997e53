#pragma once
// The start-up folder of a new installation: settings (syspaths, parametr,
// userpref), the core database's user list (wsecfile), the folder lists
// (dblist, mydisks), texts (captions, language, flags, messages, uglinks,
// balloons), the program tree (nodefile) and the empty working tables
// (formposn, formlist, errfile).

#include "tablestore/Date.h"

#include <string>
#include <vector>

namespace cofferly::setup {

// The values an installation takes from the installer's options.
struct StartupSettings {
    std::string startupFolder; // ends in "/"
    std::string dataFolder;    // ends in "/"
    Date today;
    std::string timeOfDay;      // "HH:MM", when the data folder was last opened
    std::string startupPicture; // the profile's `screnimage` (full path); empty: none
    // Where the files are written (ends in "/"); empty = startupFolder. The
    // installer writes into a staging folder and moves the files in after.
    std::string writeFolder;
};

// Online guide and support: settings whose values we supply. The ".invalid"
// name never resolves, so nothing is fetched until a real address is set.
inline constexpr const char* kOnlineGuideAddress = "https://guide.wendleworks.invalid/cofferly4/";
inline constexpr const char* kLocalGuideFolder = "../guide/";
inline constexpr int kOtherLanguageNo = 1;
inline constexpr int kEnglishFlagNo = 1;
inline constexpr int kGermanFlagNo = 2;

// Every table this writes, in the order it writes them.
std::vector<std::string> startupTableNames();

// Writes every start-up table into settings.startupFolder (which exists and
// holds none of them).
void writeStartupFolder(const StartupSettings& settings);

} // namespace cofferly::setup
