// favourites_writer STARTUP hold KEY MS: holds the node table's lock for MS
// milliseconds (saying "locked" on its output once it has it) and makes the
// program of KEY a favourite while it holds it - another launcher in the
// middle of a write.
//
// favourites_writer STARTUP WRITER WRITERS ROUNDS: one launcher's share of
// the favourites written at the same time as others on one start-up folder.
// Reads the node list once, as the favourites screen does; then, ROUNDS
// times, switches the favourite flag of every program whose place among the
// programs is WRITER modulo WRITERS and runs the closing pass after each
// switch. Exit status 0 when every write went through.
#include "launcher/FavouriteNodes.h"
#include "runtime/Session.h"
#include "support/FakeServices.h"
#include "support/ScriptedDialogs.h"
#include "tablestore/Failure.h"
#include "tablestore/Table.h"

#include <chrono>
#include <thread>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

int hold(const std::string& startup, const std::string& key, int ms) {
    auto t = cofferly::tablestore::openTable(startup + "nodefile.dbf");
    if (!t->lockTable())
        return 1;
    std::printf("locked\n");
    std::fflush(stdout);
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    for (t->goTop(); !t->eof(); t->skip())
        if (t->trimmed("key") == key)
            t->replace("favourite", cofferly::tablestore::FieldValue(true));
    t->flush();
    t->unlockAll();
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 5 && std::string(argv[2]) == "hold")
        return hold(argv[1], argv[3], std::atoi(argv[4]));
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s STARTUP WRITER WRITERS ROUNDS\n", argv[0]);
        return 2;
    }
    const int writer = std::atoi(argv[2]);
    const int writers = std::atoi(argv[3]);
    const int rounds = std::atoi(argv[4]);
    cofferly::testing::ScriptedDialogs dialogs;
    cofferly::testing::FixedClock clock;
    cofferly::testing::FakeSystemInfo system;
    cofferly::PlatformServices services;
    services.dialogs = &dialogs;
    services.clock = &clock;
    services.system = &system;
    cofferly::Session session(services);
    session.tables.defaultFolder = argv[1];
    try {
        std::vector<cofferly::launcher::NodeRow> rows =
            cofferly::launcher::readNodeList(session, false);
        for (int r = 0; r < rounds; ++r) {
            int program = 0;
            for (std::size_t i = 0; i < rows.size(); ++i) {
                if (rows[i].heading())
                    continue;
                if (program++ % writers != writer)
                    continue;
                cofferly::launcher::toggleFavourite(session, rows, i);
                cofferly::launcher::alignHeadingFavourites(session);
            }
        }
    } catch (const cofferly::Failure& f) {
        std::fprintf(stderr, "writer %d: %s\n", writer, f.message().c_str());
        return 1;
    }
    return 0;
}
