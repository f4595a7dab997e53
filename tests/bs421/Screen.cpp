/*
 * Sets up what the screen needs before it can open, opens it, and reads its lists back as text.
 * The destructor removes the window while the session it uses still exists.
 */
#include "Screen.h"
#include "ModuleFiles.h"

#include "foundation/TableDictionary.h"

#include <QApplication>

#include <cstdlib>

namespace cofferly::testing {

ScreenTest::ScreenTest() {
    ensureQApplication();
    t.session.vars.set("punagger", Value(false));
    for (const char* name : {"parametr", "formposn", "captions", "flags"})
        TableDictionary::standard()
            .createTable(t.startupFolder(), name, &t.session.tables.settings)
            .reset();
    t.session.tables.closeAll();
    installModule(t.programsFolder(), "XH217.exe");
}

ScreenTest::~ScreenTest() {
    // The pointer clears itself when a test has already closed the screen, so nothing is deleted
    // twice.
    if (form)
        delete form->frame();
    QApplication::processEvents();
}

bs421::BS421S01& ScreenTest::open(bool handOver, int bankno) {
    t.session.vars.set("pugohome", Value(handOver));
    t.session.vars.set("pugobankno", Value(bankno));
    form = qobject_cast<bs421::BS421S01*>(runtime::openScreen(new bs421::BS421S01(t.session)));
    // A reference is returned, so there is nothing to hand back without a form.
    if (!form)
        std::abort();
    return *form;
}

std::vector<std::string> ScreenTest::items(const char* name) {
    std::vector<std::string> out;
    auto* l = child<QListWidget>(name);
    // A missing list gives an empty result; child() has already recorded the failure.
    for (int i = 0; l && i < l->count(); ++i)
        out.push_back(l->item(i)->text().toStdString());
    return out;
}

} // namespace cofferly::testing
