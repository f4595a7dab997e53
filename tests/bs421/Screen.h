#pragma once
// The screen BS421S01 on the small data folder (LedgerData.h), for the
// screen's tests: the settings tables of the start-up folder, the stand-in
// home-screen module in the programs folder, and helpers to open the screen
// and find its controls.

#include "LedgerData.h"

#include "bs421/BS421S01.h"
#include "runtime/modules/ModuleHost.h"

#include <QListWidget>
#include <QPointer>

#include <string>
#include <vector>

namespace cofferly::testing {

class ScreenTest : public LedgerTest {
public:
    ScreenTest();
    ~ScreenTest() override;
    // Opens the screen as the home screen's hand-over does (`handOver`) or
    // as a menu does; aborts when it does not open.
    bs421::BS421S01& open(bool handOver, int bankno);
    template <class W> W* child(const char* name) {
        W* w = form->findChild<W*>(QString::fromUtf8(name));
        EXPECT_TRUE(w) << name;
        return w;
    }
    std::vector<std::string> items(const char* name);

    runtime::ModuleHost& host = t.session.modules();
    QPointer<bs421::BS421S01> form;
};

} // namespace cofferly::testing
