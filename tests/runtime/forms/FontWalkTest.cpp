/*
 * Tests how a font chosen by the user is spread over a screen's controls, and which controls keep
 * their own. The fixture places labels, buttons, lists, pages, groups and nested containers on one
 * form and gives many of them a known starting font. Most tests set session variables and call
 * rescale, which reads them and walks the form; one hands a font to resizeme for each direct child
 * instead. A control left out by the walk is recognised by its unchanged font.
 */
#include "FormTestKit.h"

#include "runtime/forms/CommandGroup.h"
#include "runtime/forms/Geometry.h"
#include "runtime/forms/OptionGroup.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>

using namespace cofferly;
using namespace cofferly::runtime;
using namespace cofferly::testing;

namespace {

// A screen with one control of every kind the walk treats differently.
class FontWalkTest : public ::testing::Test {
protected:
    void SetUp() override {
        ensureQApplication();
        makeTable(t, "formposn");
        form = new PlainForm(t.session, "XH217S01");
        label = make<QLabel>(form, "lblName");
        heading = make<QLabel>(form, "lblFormHead1");
        chooser = make<QLabel>(form, "Fsizesx");
        // Set in Courier New at 9 points, so that the test with a font name can show this family
        // being spared.
        courier = make<QPushButton>(form, "cmdFixed");
        QFont c = courier->font();
        c.setFamily(QStringLiteral("Courier New"));
        c.setPointSize(9);
        courier->setFont(c);
        combo = make<QComboBox>(form, "cboList");
        frame = make<QTabWidget>(form, "PF1");
        auto* page = new QWidget;
        page->setObjectName(QStringLiteral("P1"));
        frame->addTab(page, QStringLiteral("Page 1"));
        onPage = make<QLabel>(page, "lblOnPage");
        auto* pageBox = new QWidget(page); // a container on a page: not entered either
        inPageBox = make<QLabel>(pageBox, "lblInPageBox");
        pageGroup = make<OptionGroup>(page, "OG2");
        pageOption = pageGroup->addButton(QStringLiteral("Option1"), QStringLiteral("Two"));
        group = make<OptionGroup>(form, "OG1");
        option = group->addButton(QStringLiteral("Option1"), QStringLiteral("One"));
        commands = make<CommandGroup>(form, "CG1");
        command = commands->addButton(QStringLiteral("Command1"), QStringLiteral("Go"));
        nested = new QWidget(form); // another container: not entered
        inNested = make<QLabel>(nested, "lblInside");
        // Gives these controls the same start of DejaVu Sans at 8 points, so "unchanged" can be
        // tested as a plain value. The casts are needed because a braced list must have one
        // element type.
        for (QWidget* w : {static_cast<QWidget*>(label), static_cast<QWidget*>(heading),
                           static_cast<QWidget*>(chooser), static_cast<QWidget*>(onPage),
                           static_cast<QWidget*>(option), static_cast<QWidget*>(command),
                           static_cast<QWidget*>(inNested)}) {
            QFont f = w->font();
            f.setFamily(QStringLiteral("DejaVu Sans"));
            f.setPointSize(8);
            w->setFont(f);
        }
    }
    // Deletes the controls with the form, before the session that the form refers to.
    void TearDown() override { delete form; }

    // Creates a control under a parent and names it; the walk tells exceptions such as
    // lblFormHead1 and Fsizesx apart by these names.
    template <class W> W* make(QWidget* parent, const char* name) {
        auto* w = new W(parent);
        w->setObjectName(QString::fromLatin1(name));
        return w;
    }

    TestSession t;
    PlainForm* form = nullptr;
    QLabel *label, *heading, *chooser, *onPage, *inNested, *inPageBox;
    QPushButton* courier;
    QComboBox* combo;
    QTabWidget* frame;
    OptionGroup *group, *pageGroup;
    CommandGroup* commands;
    QPushButton* command;
    QRadioButton *option, *pageOption;
    QWidget* nested;
};

TEST_F(FontWalkTest, SizeWithoutNameKeepsFamiliesAndHonoursExceptions) {
    // These two controls were given no font of their own in the set-up, so their fonts are noted
    // now and compared as a whole afterwards.
    const QFont inPageBoxFont = inPageBox->font();
    const QFont pageOptionFont = pageOption->font();
    t.session.vars.set("puchgfont", true);
    // A size and bold without a font name: the size must change while each control keeps its
    // family.
    t.session.vars.set("pufontsize", 12);
    t.session.vars.set("pufontbold", true);
    rescale(*form);
    EXPECT_EQ(label->font().pointSize(), 12);
    EXPECT_TRUE(label->font().bold());
    EXPECT_EQ(label->font().family(), QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(onPage->font().pointSize(), 12) << "a label on a page";
    EXPECT_EQ(option->font().pointSize(), 12) << "an option button";
    EXPECT_EQ(command->font().pointSize(), 12) << "a button of a command group";
    EXPECT_EQ(combo->font().pointSize(), 12);
    // The list a combo box drops down is a widget of its own, so it has to be given the font
    // separately.
    EXPECT_EQ(combo->view()->font().pointSize(), 12) << "the drop-down list too";
    EXPECT_EQ(heading->font().pointSize(), 8) << "LBLFORMHEAD keeps its size";
    EXPECT_EQ(chooser->font().pointSize(), 8) << "the font chooser keeps its font";
    EXPECT_EQ(inNested->font().pointSize(), 8) << "other containers are not entered";
    // A page passes its font to nothing placed on it: a container on a page
    // and an option group on a page keep their controls' fonts.
    EXPECT_EQ(frame->tabBar()->font().pointSize(), 12) << "the pages' captions";
    EXPECT_EQ(inPageBox->font(), inPageBoxFont);
    EXPECT_EQ(pageOption->font(), pageOptionFont);
}

// The name has fewer exceptions than the size: a heading keeps its size but takes the new family.
// A control in Courier New and the font chooser keep theirs.
TEST_F(FontWalkTest, NameSparesCourierNewAndTheChooser) {
    const FontSettings font{"Liberation Serif", 0, false};
    // Direct children only, since resizeme itself goes down into pages; the label on the page is
    // checked below without being passed in.
    const auto controls = form->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QWidget* c : controls)
        resizeme(c, font);
    EXPECT_EQ(label->font().family(), QStringLiteral("Liberation Serif"));
    EXPECT_EQ(label->font().pointSize(), 8) << "size 0 leaves sizes alone";
    EXPECT_EQ(heading->font().family(), QStringLiteral("Liberation Serif"));
    EXPECT_EQ(onPage->font().family(), QStringLiteral("Liberation Serif"));
    EXPECT_EQ(courier->font().family(), QStringLiteral("Courier New"));
    EXPECT_EQ(chooser->font().family(), QStringLiteral("DejaVu Sans"));
}

// Covers two ways of doing nothing: switched on without a size or name, and switched off although
// a size of 14 is waiting.
TEST_F(FontWalkTest, NothingToApplyOrSwitchedOffChangesNothing) {
    t.session.vars.set("puchgfont", true); // size 0, no name
    rescale(*form);
    EXPECT_EQ(label->font().pointSize(), 8);
    t.session.vars.set("puchgfont", false);
    t.session.vars.set("pufontsize", 14);
    rescale(*form);
    EXPECT_EQ(label->font().pointSize(), 8);
}

TEST_F(FontWalkTest, ScreenFontFromItsRowForThisCallOnly) {
    {
        // Saves a font for this screen. The flush and the end of the block write and close the
        // table before rescale looks for the row.
        auto fp = tablestore::openTable(t.startupFolder() + "formposn.dbf");
        fp->appendFrom({{"usercd", num(1)},
                        {"formname", txt("XH217S01")},
                        {"userfont", txt("Liberation Mono")},
                        {"userfontsz", num(15)},
                        {"userfontbo", false}});
        fp->flush();
    }
    t.session.vars.set("puchgfont", true);
    // General settings that compete with the row: its size 15 must win over 12, and its font name
    // over "Serif".
    t.session.vars.set("pufontsize", 12);
    t.session.vars.set("puuserfont", std::string("Serif"));
    rescale(*form);
    EXPECT_EQ(label->font().pointSize(), 15);
    EXPECT_EQ(label->font().family(), QStringLiteral("Liberation Mono"));
    // The row's font may apply to this screen alone. If it were left in the session variables, the
    // next screen would take it over.
    EXPECT_EQ(t.session.vars.number("pufontsize"), Decimal::fromInt(12));
    EXPECT_EQ(t.session.vars.text("puuserfont"), "Serif");
}

} // namespace
