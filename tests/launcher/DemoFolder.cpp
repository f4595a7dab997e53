// tolvane_demo_folder DIR: writes a small installation for trying the
// launcher by hand: DIR/startup/ (the start-up files, one profile) and
// DIR/data/ (a database without accounts). Run
//   tolvane --startup DIR/startup
#include "StartupFixture.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DIR\n", argv[0]);
        return 2;
    }
    std::string dir = argv[1];
    if (dir.back() != '/')
        dir += '/';
    cofferly::testing::StartupSpec spec;
    spec.fipath = dir + "data/";
    spec.profiles = {cofferly::testing::makeProfile(1, "Demo User")};
    cofferly::testing::buildStartupFolder(dir + "startup/", spec);
    cofferly::testing::buildDataFolder(dir + "data/");
    std::printf("%sstartup/\n", dir.c_str());
    return 0;
}
