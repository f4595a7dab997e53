#pragma once
// The launcher's start-up: from the session variables' creation to the menu
// bar, in the order the suite has always followed (numbered steps in the
// .cpp). The screens it opens and the bar it puts up are hooks, so the
// sequence runs in tests with the real screens or with recorders.
//
// Every table open runs under the start-up trap `menuertrap`: a table that
// will not open shows the trap's box naming the file, raises `errtrapd` and
// the sequence goes on with the next statement.

#include <functional>
#include <string>
#include <vector>

namespace cofferly {
class Session;
}

namespace cofferly::launcher {

struct StartupHooks {
    // Step 17: the profile selection screen, modal; it loads the chosen
    // profile from the open userpref table.
    std::function<void()> chooseProfile;
    // Step 20: the program-selection screen (classic or tree view), modeless.
    std::function<void(bool classic)> openSelectionScreen;
    // Step 20: the start-up failure screen with the operating-system version.
    std::function<void(double osVersion)> openFailureScreen;
    // Step 21: make links in edit boxes live.
    std::function<void()> liveLinks;
    // Step 21: install the shutdown hook (MYshutdown first on every request to end).
    std::function<void()> installShutdownHook;
    // Step 23: remove the bar that is up and put up the static menu bar.
    std::function<void()> putUpMenuBar;
};

struct StartupOptions {
    // --startup DIR: this folder stands in for the per-user start-up folder
    // of the first search. Empty: the local application-data folder.
    std::string startupFolder;
    // The fixed fallback of older systems.
    std::string legacyFolder =
        "c:\\windows\\Local Settings\\Application Data\\Wendleworks\\Cofferly 4\\";
};

enum class StartupResult {
    Ready,         // a selection screen is up, the menu bar is defined
    FailureScreen, // the failure screen is up, the menu bar is defined
    Cancelled,     // the core database could not be opened: end at once
};

class StartupSequence {
public:
    StartupSequence(Session& session, StartupHooks hooks, StartupOptions options = {});

    // Steps 4 to 23.
    StartupResult run();

    // Working values, for the launcher and tests.
    double osVersion() const { return m_osVersion; }
    bool startupFolderFound() const { return m_found; }
    // The message of step 9 ("" when none was recorded).
    const std::string& recordedMessage() const { return m_message; }
    const std::string& lastTriedFolder() const { return m_lastTried; }

    // Step 6: the letters of the platform's name-and-version string taken
    // out, the rest read as a number.
    static double versionNumber(const std::string& nameAndVersion);
    // The platform's name-and-version string as step 6 reads it.
    static std::string platformVersionText(const Session& session);
    // The names of the five files that make a folder a start-up folder.
    static const std::vector<std::string>& startupFiles();
    static bool holdsStartupFiles(const std::string& folder);

private:
    void findStartupFolder();
    bool openGuarded(const std::string& fileLabel, const std::string& statement,
                     const std::function<void()>& open);
    bool errtrapd() const;
    void clearErrtrapd();
    void warn(const std::string& text);

    void openDblist();
    bool readSyspaths();
    bool readParametr();
    void readLanguage();
    void readUserpref();
    bool testDatabase();
    void readMydisks();

    Session& m_session;
    StartupHooks m_hooks;
    StartupOptions m_options;
    double m_osVersion = 0;
    bool m_found = false;
    std::string m_message;
    std::string m_lastTried;
    bool m_dblistOpen = false;
};

} // namespace cofferly::launcher
