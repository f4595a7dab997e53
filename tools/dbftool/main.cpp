// dbftool: inspects, checks and rebuilds DBF tables with their CDX and FPT.

#include "Commands.h"

#include <csignal>
#include <iostream>

int main(int argc, char** argv) {
    // Past the file-size limit a write fails with EFBIG, which is reported
    // (with how much was written), instead of the signal ending the tool.
    std::signal(SIGXFSZ, SIG_IGN);
    std::vector<std::string> args(argv + 1, argv + argc);
    return cofferly::dbftool::run(args, std::cin, std::cout, std::cerr);
}
