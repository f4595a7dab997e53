/*
 * Tests switching a screen's texts between English and a second language held in a captions table,
 * together with the flag picture that shows the language and the writing of new caption rows. The
 * fixture builds a screen with nested controls and matching table rows. getcaptions walks that
 * screen, finds each text by screen, container path and control name, and the tests compare the
 * visible texts before and after. The screen's name has to agree with the one in the rows, or no
 * text would be found.
 */
#include "../forms/FormTestKit.h"

#include "runtime/forms/Captions.h"
#include "runtime/forms/CommandGroup.h"
#include "runtime/forms/OptionGroup.h"
#include "runtime/forms/TableUse.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

using namespace cofferly;
using namespace cofferly::runtime;
using namespace cofferly::testing;

namespace {

// Builds one captions row for screen BS403S02, the name the fixture's form also carries. The dad
// argument is the dotted path of the containers around a control, and the row is marked as
// language number 2.
Row caption(const char* dad, const char* label, const char* english, const char* other,
            bool canvary = false) {
    // The table holds the key parts in upper case.
    return {{"formcd", txt("BS403S02")},
            {"dadname", txt(runtime::upper(dad))},
            {"labelname", txt(runtime::upper(label))},
            {"ecaption", txt(english)},
            {"ocaption", txt(other)},
            {"canvary", canvary},
            {"altlangno", num(2)}};
}

// Encodes a one-coloured picture in memory. As the colour is uniform, a single pixel is enough to
// tell later which flag is shown, even if the picture was scaled.
std::string pngBytes(Qt::GlobalColor color) {
    QImage img(24, 16, QImage::Format_RGB32);
    img.fill(color);
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return bytes.toStdString();
}

// A screen with a control in every place the walk knows.
class CaptionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        t.session.vars.set("punagger", false);
        makeTable(t, "formposn");
        // The form's own title has an empty parent, controls placed on it have the form's name,
        // and deeper ones have the path without the form. Two rows named Option1 therefore differ
        // by parent alone. Command1 has a row under both possible parents, so an untranslated
        // button proves that the walk skipped it rather than missed a row.
        makeTable(t, "captions",
                  {caption("", "BS403S02", "Bank account", "Bankkonto"),
                   caption("BS403S02", "lblName", "Name", "Navn"),
                   caption("PF1", "P1", "General", "Generelt"),
                   caption("PF1.P1", "lblPage", "Balance", "Saldo"),
                   caption("PF1.P1.OG2", "Option1", "Yes", "Ja"),
                   caption("OG1", "Option1", "Daily", "Daglig"),
                   caption("BS403S02", "lblStatus", "Status", "Tilstand", true),
                   caption("BS403S02", "lblEmpty", "Untranslated", ""),
                   caption("CG1", "Command1", "Go", "Start"),
                   caption("BS403S02", "Command1", "Go", "Start")});
        // The colours stand for the flags: number 1 is red and number 2 is blue.
        makeTable(t, "flags",
                  {{{"flagno", num(1)}, {"flagstrpic", pngBytes(Qt::red)}},
                   {{"flagno", num(2)}, {"flagstrpic", pngBytes(Qt::blue)}}});

        form = new PlainForm(t.session, "BS403S02");
        form->setWindowTitle(QStringLiteral("Bank account"));
        lblName = label(form, "lblName", "Name");
        frame = new QTabWidget(form);
        frame->setObjectName(QStringLiteral("PF1"));
        auto* page = new QWidget;
        page->setObjectName(QStringLiteral("P1"));
        frame->addTab(page, QStringLiteral("General"));
        lblPage = label(page, "lblPage", "Balance");
        auto* og2 = new OptionGroup(page);
        og2->setObjectName(QStringLiteral("OG2"));
        pageOption = og2->addButton(QStringLiteral("Option1"), QStringLiteral("Yes"));
        auto* og1 = new OptionGroup(form);
        og1->setObjectName(QStringLiteral("OG1"));
        formOption = og1->addButton(QStringLiteral("Option1"), QStringLiteral("Daily"));
        lblStatus = label(form, "lblStatus", "Status");
        lblEmpty = label(form, "lblEmpty", "Untranslated");
        // Has no row in the table, so its text must survive a switch in both directions.
        lblNone = label(form, "lblNone", "No row");
        auto* cg1 = new CommandGroup(form);
        cg1->setObjectName(QStringLiteral("CG1"));
        command = cg1->addButton(QStringLiteral("Command1"), QStringLiteral("Go"));
        flag = label(form, "flag", "");
        flag->resize(32, 22);
    }
    // The form owns its controls through Qt's parent links, so this one delete frees them. It runs
    // before the fixture's members go, while the session and the application still exist.
    void TearDown() override { delete form; }

    static QLabel* label(QWidget* parent, const char* name, const char* text) {
        auto* l = new QLabel(QString::fromUtf8(text), parent);
        l->setObjectName(QString::fromUtf8(name));
        return l;
    }

    // Collects the visible texts in a fixed order; the expected lists in the tests have to follow
    // the same order.
    std::vector<QString> shown() const {
        return {form->windowTitle(), lblName->text(),    frame->tabText(0),
                lblPage->text(),     pageOption->text(), formOption->text(),
                lblStatus->text(),   lblEmpty->text(),   lblNone->text()};
    }

    // Declared first so that it is built before the session and the widgets and destroyed after
    // them.
    QtApp app;
    TestSession t;
    PlainForm* form = nullptr;
    QLabel *lblName, *lblPage, *lblStatus, *lblEmpty, *lblNone, *flag;
    QTabWidget* frame;
    QRadioButton *pageOption, *formOption;
    QPushButton* command = nullptr;
};

// The key has fixed widths: 8 for the screen, 40 for the parent path and 15 for the control, 63
// together. A path of 45 characters loses its first five, here "ABCDE", because its end tells
// controls apart better than its start. Blanks around a name are trimmed before padding.
TEST(CaptionKey, PaddedUpperCaseAndCutFromTheLeft) {
    EXPECT_EQ(captionKey("BS403S02", "PF1.P1.OG1", "Option1"),
              "BS403S02" + std::string("PF1.P1.OG1") + std::string(30, ' ') + "OPTION1" +
                  std::string(8, ' '));
    const std::string longPath = "ABCDE" + std::string(40, 'p');
    EXPECT_EQ(captionKey("xh217s01", longPath, " lblX "),
              "XH217S01" + std::string(40, 'P') + "LBLX" + std::string(11, ' '));
    EXPECT_EQ(captionKey("XH217S01", "", "XH217S01").size(), 63u);
}

TEST_F(CaptionsTest, TranslateBackAndAgain) {
    const std::vector<QString> english = shown();
    getcaptions(*form, "o");
    // Status stays English because its row has the canvary mark, Untranslated because its
    // translation is empty, and No row because the table does not know it.
    const std::vector<QString> other{
        QStringLiteral("Bankkonto"), QStringLiteral("Navn"),         QStringLiteral("Generelt"),
        QStringLiteral("Saldo"),     QStringLiteral("Ja"),           QStringLiteral("Daglig"),
        QStringLiteral("Status"),    QStringLiteral("Untranslated"), QStringLiteral("No row")};
    EXPECT_EQ(shown(), other);
    EXPECT_EQ(command->text(), QStringLiteral("Go")) << "command groups are not entered";

    getcaptions(*form, "e");
    EXPECT_EQ(shown(), english);
    // A third pass shows that the way back to English lost nothing, and that the work table still
    // has nine rows instead of growing with each walk.
    getcaptions(*form, "o");
    EXPECT_EQ(shown(), other);
    EXPECT_EQ(t.session.tables.table("wfCaptions").recCount(), 9u) << "one row per control";
    EXPECT_FALSE(t.session.tables.isOpen("captions")) << "closed by the call that opened it";
}

// The label's text no longer equals the table's English caption and its row has the canvary mark.
// The text is changed again between the two walks, so restoring a copy remembered from the first
// walk would also be noticed.
TEST_F(CaptionsTest, RunTimeCaptionIsNeverOverwritten) {
    lblStatus->setText(QStringLiteral("3 accounts"));
    getcaptions(*form, "o");
    EXPECT_EQ(lblStatus->text(), QStringLiteral("3 accounts"));
    lblStatus->setText(QStringLiteral("4 accounts"));
    getcaptions(*form, "e");
    EXPECT_EQ(lblStatus->text(), QStringLiteral("4 accounts"));
}

TEST_F(CaptionsTest, InitInPreferredLanguageAndFlagClickBack) {
    t.session.vars.set("pushowflag", true);
    t.session.vars.set("oflag", 2);
    t.session.vars.set("eflag", 1);
    // Asks for the other language from the start, so runInit has to translate the screen and
    // choose the flag named by oflag, which is the blue one.
    t.session.vars.set("pa_altlang", true);
    form->runInit();
    EXPECT_TRUE(form->altlang());
    EXPECT_EQ(lblName->text(), QStringLiteral("Navn"));
    ASSERT_FALSE(flag->pixmap().isNull());
    EXPECT_EQ(flag->pixmap().toImage().pixelColor(5, 5), QColor(Qt::blue)) << "other flag";

    // A click turns the language round: the texts return to English and the flag becomes number 1,
    // the red one.
    form->flagClick();
    EXPECT_FALSE(form->altlang());
    EXPECT_EQ(lblName->text(), QStringLiteral("Name"));
    EXPECT_EQ(flag->pixmap().toImage().pixelColor(5, 5), QColor(Qt::red));
    // No temporary picture folder may be left behind in the data folder.
    EXPECT_FALSE(QDir(QString::fromStdString(t.dataFolder() + "JPGTEMP")).exists());
}

TEST_F(CaptionsTest, FlagHiddenWithoutFlagNumbersAndMissingPictureLeavesImage) {
    t.session.vars.set("pushowflag", true);
    t.session.vars.set("oflag", 0);
    t.session.vars.set("eflag", 1);
    // Qt reports a child of an unshown window as not visible, so without this the check below
    // would pass for the wrong reason.
    form->show();
    form->runInit();
    EXPECT_FALSE(flag->isVisible());

    showflag(*form, 1);
    // An equal cache key means the label still holds the same pixmap, so asking for flag 99, which
    // has no row, did not replace or clear it.
    const qint64 before = flag->pixmap().cacheKey();
    showflag(*form, 99);
    EXPECT_EQ(flag->pixmap().cacheKey(), before);
}

TEST_F(CaptionsTest, GetcaptionInTheCallersOrder) {
    // The lookup is made through the order the caller has set on the open table.
    t.session.tables.open("captions").setOrder("fcdxlna");
    EXPECT_EQ(getcaption(t.session, captionKey("BS403S02", "BS403S02", "lblName"), "o"), "Navn");
    EXPECT_EQ(getcaption(t.session, captionKey("BS403S02", "BS403S02", "lblName"), "e"), "Name");
    // An empty translation falls back to the English text, while a missing row gives thirty x
    // characters, which stand out on a screen.
    EXPECT_EQ(getcaption(t.session, captionKey("BS403S02", "BS403S02", "lblEmpty"), "o"),
              "Untranslated");
    EXPECT_EQ(getcaption(t.session, captionKey("BS403S02", "BS403S02", "lblGone"), "o"),
              std::string(30, 'x'));
}

TEST(MKcaptions, RecallsDeletedRowAndAppendsNewOnes) {
    QtApp app;
    TestSession t;
    const TableDefinition& def = TableDictionary::standard().require("captions");
    {
        // Built by hand with a single index on screen and label name, the order that is selected
        // below before MKcaptions is called.
        auto c =
            tablestore::createTable(t.startupFolder() + "captions.dbf", def.fields,
                                    {{"FCDxLBL", "formcd+labelname", "", false, false, false}});
        c->appendFrom({{"formcd", txt("BS403S02")},
                       {"labelname", txt("CMDSAVE")},
                       {"ecaption", txt("Keep")},
                       {"ocaption", txt("Gem")}});
        // Marks the row just appended as deleted. The flush and the end of the block then put it
        // on disk and close the table before the session opens it.
        c->deleteRecord();
        c->flush();
    }
    t.session.vars.set("altlangno", 2);
    PlainForm form(t.session, "BS403S02");
    auto* save = new QPushButton(QStringLiteral("Save"), &form);
    save->setObjectName(QStringLiteral("cmdSave"));
    auto* add = new QPushButton(QStringLiteral("New"), &form);
    add->setObjectName(QStringLiteral("cmdNew"));
    // A caption of blanks gives nothing to translate, so no row is expected for this button.
    auto* blank = new QPushButton(QStringLiteral("  "), &form);
    blank->setObjectName(QStringLiteral("cmdBlank"));

    tablestore::Table& c = t.session.tables.open("captions");
    c.setOrder("FCDxLBL");
    for (QWidget* w :
         {static_cast<QWidget*>(save), static_cast<QWidget*>(add), static_cast<QWidget*>(blank)})
        MKcaptions(t.session, "BS403S02", w);
    EXPECT_TRUE(t.session.tables.settings.deletedHidden) << "deleted rows hidden again";

    // One recalled row and one new row: the deleted one was reused, not doubled, and the blank
    // button added none.
    ASSERT_EQ(c.recCount(), 2u);
    c.go(1);
    EXPECT_FALSE(c.deleted());
    // The recalled row takes the button's present text in place of "Keep", while its translation
    // "Gem" stays.
    EXPECT_EQ(c.trimmed("ecaption"), "Save");
    EXPECT_EQ(c.trimmed("ocaption"), "Gem") << "a translation is kept";
    EXPECT_EQ(c.number("altlangno"), Decimal::fromInt(2));
    c.go(2);
    EXPECT_EQ(c.trimmed("labelname"), "CMDNEW");
    EXPECT_EQ(c.trimmed("ecaption"), "New");
    // A new row starts with the English text in both language fields.
    EXPECT_EQ(c.trimmed("ocaption"), "New");
}

} // namespace
