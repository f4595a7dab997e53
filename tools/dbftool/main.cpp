// dbftool: inspects, checks and rebuilds DBF tables with their CDX and FPT.

#include "Commands.h"

#include <iostream>

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    return cofferly::dbftool::run(args, std::cin, std::cout, std::cerr);
}
