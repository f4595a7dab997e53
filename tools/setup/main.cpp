// cofferly-setup: writes a Cofferly 4 installation (start-up folder and data
// folder). See README.md beside this file.

#include "Installer.h"
#include "SetupOptions.h"

#include "platform/SystemClock.h"

#include <QCoreApplication>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <iostream>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Past the file-size limit a write fails and is reported, not a signal.
    std::signal(SIGXFSZ, SIG_IGN);
    using namespace cofferly::setup;

    std::vector<std::string> args(argv + 1, argv + argc);
    auto env = [](const char* name) {
        const char* v = std::getenv(name);
        return std::string(v ? v : "");
    };
    const ParseResult parsed =
        parseSetupOptions(args, env, QCoreApplication::applicationDirPath().toStdString(),
                          std::filesystem::current_path().string());
    if (!parsed.options) {
        std::cerr << "cofferly-setup: " << parsed.error << "\n\n" << usageText();
        return kExitUsage;
    }
    if (parsed.options->help) {
        std::cout << usageText();
        return kExitOk;
    }
    try {
        cofferly::platform::SystemClock clock;
        install(*parsed.options, clock, std::cout);
    } catch (const SetupError& e) {
        std::cerr << "cofferly-setup: " << e.what() << "\n";
        return e.exitCode();
    } catch (const std::exception& e) {
        std::cerr << "cofferly-setup: " << e.what() << "\n";
        return kExitFailed;
    }
    return kExitOk;
}
