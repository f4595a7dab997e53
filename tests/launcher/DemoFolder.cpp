// tolvane_demo_folder [--classic] DIR: writes a small installation for trying the
// launcher by hand: DIR/startup/ (the start-up files, one profile) and
// DIR/data/ (a database without accounts). Run
//   tolvane --startup DIR/startup
// --classic makes the profile use the classic selection screen (no module
// is started then).
#include "StartupFixture.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    const bool classic = argc == 3 && std::string(argv[1]) == "--classic";
    if (argc != 2 && !classic) {
        std::fprintf(stderr, "usage: %s [--classic] DIR\n", argv[0]);
        return 2;
    }
    std::string dir = argv[argc - 1];
    if (dir.back() != '/')
        dir += '/';
    cofferly::testing::StartupSpec spec;
    spec.fipath = dir + "data/";
    spec.profiles = {cofferly::testing::makeProfile(1, "Demo User")};
    spec.profiles[0].useclassic = classic;
    cofferly::testing::buildStartupFolder(dir + "startup/", spec);
    cofferly::testing::buildDataFolder(dir + "data/");
    std::printf("%sstartup/\n", dir.c_str());
    return 0;
}
