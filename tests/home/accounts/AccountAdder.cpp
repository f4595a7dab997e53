// account_adder DATA START COUNT: adds COUNT accounts to the data folder DATA
// through the bank account form's writer, as another session would, once
// the file START exists (so that several adders begin at the same moment).
// Prints the number of every account it added, one a line; exit 0 when all
// were added, 1 otherwise.

#include "home/xh217/BankAccount.h"
#include "platform/Dialogs.h"
#include "runtime/Session.h"
#include "support/FakeServices.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

// Every box is an error here: print it and answer OK.
class PrintingDialogs : public cofferly::platform::Dialogs {
public:
    int messageBox(const std::string& text, int, const std::string& title, int) override {
        std::fprintf(stderr, "BOX %s|%s\n", title.c_str(), text.c_str());
        ++boxes;
        return cofferly::platform::answer::kOk;
    }
    void notice(const std::string& text, int) override {
        std::fprintf(stderr, "NOTICE %s\n", text.c_str());
    }
    int boxes = 0;
};

} // namespace

int main(int argc, char** argv) {
    using namespace cofferly;
    if (argc != 4)
        return 2;
    const std::string data = argv[1];
    const std::string start = argv[2];
    const int count = std::stoi(argv[3]);

    PrintingDialogs dialogs;
    testing::FixedClock clock;
    PlatformServices services;
    services.dialogs = &dialogs;
    services.clock = &clock;
    Session session(services);
    session.tables.settings.deletedHidden = true;
    session.tables.settings.nearSearch = true;
    for (const char* name : {"banks", "bankstat", "wsecuser", "wsecfile"})
        session.tables.open(data + name, name);
    session.vars.set("dbusercd", Value(1));
    session.vars.set("initchar", Value(std::string(30, 'x')));

    while (!std::filesystem::exists(start))
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    int added = 0;
    for (int i = 0; i < count; ++i) {
        home::AccountWriter writer(session);
        writer.lockWaitMs = 20000; // eight adders queue for the table lock
        home::AccountEntry e;
        e.bank_desc = "Adder " + std::to_string(getpid()) + "-" + std::to_string(i);
        e.laststatno = Decimal::fromInt(1);
        e.moneycode = "GBP";
        if (!writer.add(e).done)
            break;
        std::printf("%s\n", session.vars.number("bankno").toString(0).c_str());
        ++added;
    }
    std::fflush(stdout);
    return added == count && dialogs.boxes == 0 ? 0 : 1;
}
