// A second process on a test's data folder:
//   bs421_post_helper add DATA BANKNO COUNT
//       adds COUNT debits of 1.00 (category 1, on no statement) to account
//       BANKNO, one Posting each, and prints each new transaction number;
//       a box goes to standard error as "BOX style|title|text".
//   bs421_post_helper hold DATA TABLE RECNO
//       locks record RECNO of TABLE (0: the whole table), prints "held"
//       and keeps the lock until its standard input ends.
#include "bs421/Posting.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "runtime/Session.h"
#include "tablestore/Table.h"

#include <iostream>
#include <string>

namespace {

using namespace cofferly;

class StreamDialogs : public platform::Dialogs {
public:
    int messageBox(const std::string& text, int style, const std::string& title, int) override {
        std::cerr << "BOX " << style << "|" << title << "|" << text << "\n";
        return platform::answer::kOk;
    }
    void notice(const std::string& text, int) override { std::cerr << "NOTICE " << text << "\n"; }
};

class DayClock : public platform::Clock {
public:
    Date today() const override { return Date::fromYmd(2026, 6, 15); }
    DateTime now() const override { return DateTime(today(), 12, 0, 0); }
};

} // namespace

int main(int argc, char** argv) {
    if (argc < 5)
        return 2;
    const std::string mode = argv[1];
    std::string data = argv[2];
    if (data.back() != '/')
        data += '/';
    StreamDialogs dialogs;
    DayClock clock;
    PlatformServices services;
    services.dialogs = &dialogs;
    services.clock = &clock;
    Session session(services);
    session.vars.set("fipath", Value(data));
    session.vars.set("pwon", Value(false));
    session.vars.set("dbusercd", Value(1));
    session.tables.settings.deletedHidden = true;
    session.tables.settings.nearSearch = true;
    try {
        if (mode == "hold") {
            tablestore::Table& t = session.tables.open(data + argv[3], argv[3]);
            const auto recno = static_cast<std::uint32_t>(std::stoul(argv[4]));
            if (!(recno == 0 ? t.lockTable() : t.lockRecord(recno)))
                return 1;
            std::cout << "held" << std::endl;
            std::string line;
            while (std::getline(std::cin, line)) {
            }
            return 0;
        }
        for (const char* name : {"banks", "bankstat", "trans", "expelts", "catcodes", "wsecuser"})
            session.tables.open(data + name, name);
        const std::int64_t bankno = std::stoll(argv[3]);
        const int count = std::stoi(argv[4]);
        bs421::Posting posting(session, bankno, 60000);
        for (int i = 0; i < count; ++i) {
            bs421::Draft d;
            d.xtype = 'D';
            d.cheqdt = clock.today();
            d.amount = "1.00";
            d.cheqno = "P" + std::to_string(i);
            d.parts = {{1, ""}};
            const auto transno = posting.add(d);
            if (!transno)
                return 1;
            std::cout << *transno << "\n";
        }
    } catch (const std::exception& e) {
        std::cerr << "failure: " << e.what() << "\n";
        return 3;
    }
    return 0;
}
