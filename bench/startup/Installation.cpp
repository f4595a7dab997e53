/*
 * Sets up ready-to-start installations on disk and runs child programs for the start-up benchmark.
 * An installation comes from running cofferly-setup as a quiet child; the large one then takes the
 * overview benchmark's tables. Both steps are skipped when a file they leave behind is found, so
 * only the first run pays for them. Programs are looked up beside the running binary, whatever the
 * working folder.
 */
#include "Installation.h"

#include "BenchData.h"

#include <cstdio>
#include <cstdlib>

#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace cofferly::bench {

fs::path binFolder() {
    return fs::canonical("/proc/self/exe").parent_path();
}

int runQuiet(const std::vector<std::string>& argv) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        std::vector<char*> args;
        for (const std::string& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        // execv finds the end of the argument list by this null entry.
        args.push_back(nullptr);
        std::freopen("/dev/null", "w", stdout);
        std::freopen("/dev/null", "w", stderr);
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        ::execv(args[0], args.data());
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // 127 means execv could not start the program and 128 that the child did not exit normally, so
    // neither passes for success.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
}

fs::path install(const fs::path& root, const char* kind) {
    const fs::path startup = root / "startup";
    if (!fs::exists(startup / "syspaths.dbf")) {
        // The whole root goes, data folder and fill marker included, so a new set-up is also
        // filled anew.
        fs::remove_all(root);
        const int rc = runQuiet({(binFolder() / "cofferly-setup").string(), "--startup",
                                 startup.string(), "--data", (root / "data").string(), kind,
                                 "--programs", binFolder().string()});
        if (rc != 0) {
            std::fprintf(stderr, "cofferly-setup %s failed (%d)\n", kind, rc);
            std::exit(1);
        }
    }
    return startup;
}

void fillDataFolder(const fs::path& data, const std::string& from) {
    const fs::path marker = data / "filled-from-benchmark-data";
    if (fs::exists(marker))
        return;
    for (const auto& entry : fs::directory_iterator(from))
        if (entry.path().filename() != "wsecfile.dbf" && entry.path().filename() != "wsecfile.cdx")
            fs::copy_file(entry.path(), data / entry.path().filename(),
                          fs::copy_options::overwrite_existing);
    // Written last: copy_file throws on failure, so a broken-off fill leaves no marker and the
    // next run copies again.
    std::FILE* f = std::fopen(marker.c_str(), "w");
    if (f)
        std::fclose(f);
}

fs::path largeInstallation(const fs::path& root, const fs::path& benchDataRoot) {
    const fs::path startup = install(root / "large", "--empty");
    const char* env = std::getenv("COFFERLY_BENCH_DATA");
    const BenchFolders big = ensureBenchData(env ? env : benchDataRoot.string());
    fillDataFolder(root / "large" / "data", big.plain);
    return startup;
}

} // namespace cofferly::bench
