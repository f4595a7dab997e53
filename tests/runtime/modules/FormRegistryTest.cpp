/*
 * Checks the registry of open screens: screens are added in the order they register, and a launch
 * or a cut-back closes them newest first, asking before pending changes are lost. The rows live in
 * the session variable pfrms, which some tests read or replace directly. The fixture's closer logs
 * each name and then closes as usual, so the order can be compared. Deletion is deferred, so tests
 * flush the posted deletes before they check guarded pointers.
 */
#include "runtime/modules/FormRegistry.h"

#include "support/TestSession.h"

#include <QCoreApplication>
#include <QPointer>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>

using namespace cofferly;
using namespace cofferly::testing;
using cofferly::runtime::FormRegistry;
using cofferly::runtime::FormRow;
namespace answer = cofferly::platform::answer;
namespace style = cofferly::platform::style;

namespace {

constexpr const char* kDiscard = "Discard changes?";
constexpr const char* kConfirm = "Confirmation required";

class FormRegistryTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The application object must exist before the session and the widgets, which is why the
        // session is built here and not as a plain member.
        ensureQApplication();
        t = std::make_unique<TestSession>();
        registry = &t->session.forms();
        // Record the closing order, then close as the registry would.
        registry->setCloser([this](const std::string& name, QObject* form) {
            closed.push_back(name);
            FormRegistry::closeScreen(name, form);
        });
    }

    // The widget has no parent, so the test must delete it unless the registry closes it.
    QWidget* screen(const char* name) {
        auto* w = new QWidget;
        w->setObjectName(name);
        w->show();
        return w;
    }

    // Registers screens as their first focus does; MAINFORM takes row 1.
    std::vector<QPointer<QWidget>> registerAll(std::initializer_list<const char*> names) {
        // Guarded pointers turn null when the registry's closing deletes a screen, so tests can
        // check for that and delete what is left without a double delete.
        std::vector<QPointer<QWidget>> out;
        for (const char* n : names) {
            QWidget* w = screen(n);
            registry->addtoformlist(w, n);
            out.emplace_back(w);
        }
        return out;
    }

    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const FormRow& r : registry->rows())
            out.push_back(r.name);
        return out;
    }

    // Completes deferred deletes without running the event loop. Until then a closed screen's
    // object still exists.
    static void flushDeletes() {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    std::unique_ptr<TestSession> t;
    FormRegistry* registry = nullptr; // the session's own
    std::vector<std::string> closed;
};

using Names = std::vector<std::string>;

TEST_F(FormRegistryTest, StartsWithTheLaunchersRowAndRegistersInOrder) {
    EXPECT_EQ(names(), Names{"MAINFORM"});
    EXPECT_EQ(registry->columns(), 2);

    auto forms = registerAll({"MUSCREN4", "XH217S01"});
    EXPECT_EQ(names(), (Names{"MAINFORM", "MUSCREN4", "XH217S01"}));
    // The array starts with two columns and has three once a screen is registered; after a launch
    // it is back to two.
    EXPECT_EQ(registry->columns(), 3);
    EXPECT_EQ(registry->rows()[2].form, forms[1].data());
    EXPECT_TRUE(forms[1]->property("formlogged").toBool());
    // The rows live in the session variable the modules read.
    const ArrayRef a = t->session.vars.get("pfrms").array();
    EXPECT_EQ(a->rows, 3);
    // rows() counts from 0 and the array from 1, so rows()[2] and at(3, 1) are the same entry.
    EXPECT_EQ(a->at(3, 1).text(), "XH217S01");
    qDeleteAll(std::vector<QWidget*>{forms[0], forms[1]});
}

// Registering under the launcher's own name restarts the list: four rows shrink to one, which now
// points at the new main screen.
TEST_F(FormRegistryTest, MainFormNameCutsTheRegistryBackToOneRow) {
    auto forms = registerAll({"XH217S01", "BS403S02", "BS403S04"});
    ASSERT_EQ(registry->count(), 4);
    QWidget* main = screen("MAINFORM");
    registry->addtoformlist(main, "MAINFORM");
    EXPECT_EQ(names(), Names{"MAINFORM"});
    EXPECT_EQ(registry->rows()[0].form, main);
    EXPECT_TRUE(closed.empty()); // cutting the rows closes nothing
    delete main;
    for (auto& f : forms)
        delete f.data();
}

TEST_F(FormRegistryTest, UndoformlistClosesOnlyTheScreensOpenedAfterTheName) {
    auto forms = registerAll({"XH217S01", "BS403S02", "BS403S04"});

    // The named row and those before it stay. `closed` collects over both calls, so the second
    // expectation also contains the first call's screen.
    EXPECT_TRUE(registry->undoformlist("BS403S02"));
    flushDeletes();
    EXPECT_EQ(closed, Names{"BS403S04"});
    EXPECT_TRUE(forms[2].isNull());
    EXPECT_EQ(names(), (Names{"MAINFORM", "XH217S01", "BS403S02"}));

    EXPECT_TRUE(registry->undoformlist("XH217S01"));
    flushDeletes();
    EXPECT_EQ(closed, (Names{"BS403S04", "BS403S02"}));
    EXPECT_EQ(names(), (Names{"MAINFORM", "XH217S01"}));
    EXPECT_FALSE(forms[0].isNull());
    delete forms[0].data();
}

TEST_F(FormRegistryTest, UndoformlistAsksForPendingChangesAndStopsOnNo) {
    auto forms = registerAll({"XH217S01", "BS403S02", "BS403S04"});
    registry->chgpending("BS403S04", true);

    // One refusal stops the cut-back before anything closes. The session then holds the screen
    // that was asked about and its row, counted from 1: BS403S04 is row 4, behind MAINFORM and two
    // others.
    t->dialogs.expect(kDiscard, style::kYesNoNoDefault, kConfirm, answer::kNo);
    EXPECT_FALSE(registry->undoformlist("XH217S01"));
    EXPECT_TRUE(closed.empty());
    EXPECT_EQ(registry->count(), 4);
    EXPECT_EQ(t->session.vars.get("objfname").object(), forms[2].data());
    EXPECT_EQ(t->session.vars.number("objpfrmsx").toInt(), 4);

    // The refusal left the pending mark in place, so the same question comes again. After a yes
    // the screens above XH217S01 close, newest first.
    t->dialogs.expect(kDiscard, style::kYesNoNoDefault, kConfirm, answer::kYes);
    EXPECT_TRUE(registry->undoformlist("XH217S01"));
    EXPECT_EQ(closed, (Names{"BS403S04", "BS403S02"}));
    EXPECT_EQ(names(), (Names{"MAINFORM", "XH217S01"}));
    flushDeletes();
    delete forms[0].data();
}

TEST_F(FormRegistryTest, UndoformlistForAnUnknownNameClosesEveryModuleScreen) {
    auto forms = registerAll({"XH217S01", "BS403S02"});
    // No row matches, so nothing stops the cut-back before the launcher's row.
    EXPECT_TRUE(registry->undoformlist("NOSUCH"));
    EXPECT_EQ(closed, (Names{"BS403S02", "XH217S01"}));
    EXPECT_EQ(names(), Names{"MAINFORM"});
    flushDeletes();
}

// Names compare exactly, and only the tree-view screen's names are spared:
// the classic and failure screens registered after row 1 close like any
// module screen.
TEST_F(FormRegistryTest, UndoformlistComparesExactlyAndSparesOnlyTheTreeView) {
    auto forms = registerAll({"MUSCREN4", "MUSCREEN", "XH217S01", "BS403S02"});
    // In lower case the name does not match XH217S01, so this runs like an unknown name and closes
    // that screen too, along with MUSCREEN and MUSCREN4, which a launch would leave open.
    EXPECT_TRUE(registry->undoformlist("xh217s01"));
    flushDeletes();
    EXPECT_EQ(closed, (Names{"BS403S02", "XH217S01", "MUSCREEN", "MUSCREN4"}));
    EXPECT_EQ(names(), Names{"MAINFORM"});
    for (const auto& f : forms)
        EXPECT_TRUE(f.isNull());
}

TEST_F(FormRegistryTest, ChgpendingMarksTheNewestRowOfTheNameOnly) {
    // Two screens share one name, as rows 1 and 2 counted from 0; the mark must land on row 2.
    auto forms = registerAll({"BS403S02", "BS403S02"});
    registry->chgpending("BS403S02", true);
    registry->chgpending("bs403s02", true); // names compare exactly
    registry->chgpending("NOSUCH", true);
    const auto rows = registry->rows();
    EXPECT_FALSE(rows[0].pending);
    EXPECT_FALSE(rows[1].pending);
    EXPECT_TRUE(rows[2].pending);
    for (auto& f : forms)
        delete f.data();
}

TEST_F(FormRegistryTest, LaunchAsksNewestFirstAndNoLeavesEverything) {
    auto forms = registerAll({"BS403S02", "XH217S01"});
    registry->chgpending("BS403S02", true);
    registry->chgpending("XH217S01", true);

    // Both screens are pending, but the no for the newer one ends the questions, so a single
    // dialog is queued and the older screen is never asked about.
    t->dialogs.expect(kDiscard, style::kYesNoNoDefault, kConfirm, answer::kNo);
    EXPECT_FALSE(registry->closeForLaunch());
    EXPECT_EQ(t->dialogs.shown().size(), 1u); // asked for XH217S01 only
    EXPECT_EQ(names(), (Names{"MAINFORM", "BS403S02", "XH217S01"}));
    EXPECT_TRUE(closed.empty());

    // The second attempt starts over with the newest screen, so two answers are needed.
    t->dialogs.expect(kDiscard, style::kYesNoNoDefault, kConfirm, answer::kYes);
    t->dialogs.expect(kDiscard, style::kYesNoNoDefault, kConfirm, answer::kYes);
    EXPECT_TRUE(registry->closeForLaunch());
    EXPECT_EQ(closed, (Names{"XH217S01", "BS403S02"}));
    EXPECT_EQ(names(), Names{"MAINFORM"});
    EXPECT_EQ(registry->columns(), 2);
    flushDeletes();
    EXPECT_TRUE(forms[0].isNull());
    EXPECT_TRUE(forms[1].isNull());
}

TEST_F(FormRegistryTest, LaunchLeavesTheLaunchersOwnScreensOpen) {
    auto forms = registerAll({"MUSCREN4", "MUSCREEN", "MAINFRM4", "XH217S01"});
    EXPECT_TRUE(registry->closeForLaunch());
    EXPECT_EQ(closed, Names{"XH217S01"});
    flushDeletes();
    // The first three are the launcher's own screens, which the launch spared, so the test deletes
    // them. The fourth, XH217S01, was closed by the registry.
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(forms[static_cast<std::size_t>(i)].isNull());
        delete forms[static_cast<std::size_t>(i)].data();
    }
}

TEST_F(FormRegistryTest, ThePlaceholderRowFollowsTheEditionCode) {
    struct Case {
        const char* sysissue;
        const char* launch;
        const char* cutBack;
    };
    // A launch wants exactly "CY" once trimmed; a cut-back only the beginning.
    const Case cases[] = {
        {"CY", "MAINFRM4", "MAINFRM4"},
        {" CY  ", "MAINFRM4", "MAINFORM"},
        {"CYX", "MAINFORM", "MAINFRM4"},
        {"xxxxx", "MAINFORM", "MAINFORM"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sysissue);
        // The same registry serves each case, so sysissue has to be read anew at each call.
        t->session.vars.set("sysissue", Value(c.sysissue));
        EXPECT_TRUE(registry->closeForLaunch());
        EXPECT_EQ(names(), Names{c.launch});

        // A registry whose first row is a module screen: the cut-back
        // rebuilds from the placeholder alone.
        t->session.vars.set("pfrms", Value(std::make_shared<Array>(1, 2)));
        // array() hands out the shared array and not a copy, so this assignment changes the
        // registry's first row in place. The row gets a name but no screen object.
        t->session.vars.get("pfrms").array()->at(1, 1) = Value("XH217S01");
        EXPECT_TRUE(registry->undoformlist("NOSUCH"));
        EXPECT_EQ(names(), Names{c.cutBack});
    }
}

} // namespace
