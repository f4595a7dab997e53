/*
 * Lets the user choose which copy of the guide the links open and where the local copy lies.
 * init() fills the controls from session variables; each save sets the variable first, so that the
 * running session follows at once, and then updates the table row if there is one. The folder's
 * save button starts disabled, so getFolder() has to run before a click can reach saveLocation().
 * Help goes through openHelp(), which hands the code to the help message screen in a session
 * variable.
 */
#include "runtime/help/BS100S04.h"

#include "platform/Dialogs.h"
#include "platform/FolderPicker.h"
#include "platform/SystemInfo.h"
#include "runtime/Session.h"
#include "runtime/folders/Folders.h"
#include "runtime/forms/ClickLabel.h"
#include "runtime/forms/OptionGroup.h"
#include "runtime/forms/TableUse.h"
#include "runtime/help/BS000S01.h"
#include "runtime/help/UserGuide.h"

#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>

namespace cofferly::runtime {

namespace {

using platform::style::kInformation;
using platform::style::kQuestion;

QPushButton* button(QWidget* parent, const char* name, const char* caption) {
    auto* b = new QPushButton(QString::fromUtf8(caption), parent);
    b->setObjectName(QString::fromUtf8(name));
    return b;
}

// Captions and links are both ClickLabel objects. Without `link` the label gets the arrow cursor,
// so that it does not look clickable. The parent owns it.
ClickLabel* label(QWidget* parent, const char* name, const char* caption, bool link = false) {
    auto* l = new ClickLabel(QString::fromUtf8(caption), parent);
    l->setObjectName(QString::fromUtf8(name));
    if (link)
        l->setStyleSheet(QStringLiteral("color: #1a4fa0; text-decoration: underline;"));
    else
        l->setCursor(Qt::ArrowCursor);
    return l;
}

// The major number of a version text ("6.1.0-18-amd64" -> 6); 0 when none.
int majorVersion(const std::string& version) {
    int n = 0;
    std::size_t i = 0;
    // Reads leading digits only. "10.2" makes n 1, then 1 * 10 + 0 = 10, and stops at the dot; an
    // empty text or "v5" stops at once and gives 0.
    for (; i < version.size() && version[i] >= '0' && version[i] <= '9'; ++i)
        n = n * 10 + (version[i] - '0');
    return i == 0 ? 0 : n;
}

} // namespace

UserGuideOptionsScreen::UserGuideOptionsScreen(Session& session, QWidget* parent)
    : Form(session, kName, parent) {
    setMinMaxButtons(false);
    setWindowTitle(QStringLiteral("BS100S04 - User Guide Options"));

    auto* head1 = label(this, "lblFormHead1", "Cofferly User Guide Options");
    QFont big = head1->font();
    big.setPointSize(big.pointSize() + 3);
    big.setBold(true);
    head1->setFont(big);
    auto* head2 =
        label(this, "lblFormHead2", "Always use this setting when I click User Guide links");
    m_og1 = new OptionGroup(this);
    m_og1->setObjectName(QStringLiteral("OG1"));
    m_og1->addButton(QStringLiteral("Option1"), QStringLiteral("Open the on-line User Guide"));
    m_og1->addButton(QStringLiteral("Option2"),
                     QStringLiteral("Open the User Guide on my computer"));
    auto* change = button(this, "cmdChange", "Save this setting");
    auto* head3 = label(this, "lblFormHead3", "User Guide location on my Computer");
    m_ugPath = new QLineEdit(this);
    m_ugPath->setObjectName(QStringLiteral("UGpath"));
    m_ugPath->setReadOnly(true);
    auto* getDir = button(this, "GetUGdir", "Get a folder");
    m_changeLug = button(this, "cmdChangeLUG", "Save this Location");
    // Enabled by getFolder() and disabled again by saveLocation(). The path box is read-only, so
    // before a folder is picked there is nothing new to save.
    m_changeLug->setEnabled(false);
    auto* ugRem = label(this, "lblUGRem", "User Guide - about User Guides (on-line)", true);
    auto* ugLoc = label(this, "lblUGloc", "User Guide - about User Guides (on my computer)", true);
    auto* help1 = button(this, "cmdHELP", "HELP");
    auto* help2 = button(this, "cmdHelp2", "HELP");
    auto* cancel = button(this, "cmdCancel", "Cancel");
    auto* hyp = label(this, "hypUG", "Open User Guide");
    hyp->hide();
    auto* flag = new ClickLabel({}, this);
    flag->setObjectName(QStringLiteral("flag"));
    flag->setFixedSize(32, 22);

    auto* grid = new QGridLayout(this);
    grid->addWidget(head1, 0, 0, 1, 2);
    grid->addWidget(flag, 0, 2, Qt::AlignRight);
    grid->addWidget(head2, 1, 0, 1, 2);
    grid->addWidget(help1, 1, 2);
    grid->addWidget(m_og1, 2, 0, 1, 2);
    grid->addWidget(change, 2, 2);
    grid->addWidget(ugRem, 3, 0, 1, 3);
    grid->addWidget(head3, 4, 0, 1, 2);
    grid->addWidget(help2, 4, 2);
    grid->addWidget(m_ugPath, 5, 0, 1, 2);
    grid->addWidget(getDir, 5, 2);
    grid->addWidget(ugLoc, 6, 0, 1, 2);
    grid->addWidget(m_changeLug, 6, 2);
    grid->addWidget(cancel, 7, 2);
    grid->setRowStretch(8, 1);
    resize(560, 340);

    connect(change, &QPushButton::clicked, this,
            [this] { entry("cmdChange.Click", [this] { saveSetting(); }); });
    connect(getDir, &QPushButton::clicked, this,
            [this] { entry("GetUGdir.Click", [this] { getFolder(); }); });
    connect(m_changeLug, &QPushButton::clicked, this,
            [this] { entry("cmdChangeLUG.Click", [this] { saveLocation(); }); });
    // This link and the next name the copy themselves, "R" and "L", so each opens its own guide
    // whatever setting is stored.
    connect(ugRem, &ClickLabel::clicked, this, [this] {
        entry("lblUGRem.Click", [this] { showUGpage(this->session(), "UG100S0403", "R"); });
    });
    connect(ugLoc, &ClickLabel::clicked, this, [this] {
        entry("lblUGloc.Click", [this] { showUGpage(this->session(), "UG100S0404", "L"); });
    });
    connect(help1, &QPushButton::clicked, this,
            [this] { entry("cmdHELP.Click", [this] { openHelp("BS100S0401"); }); });
    connect(help2, &QPushButton::clicked, this,
            [this] { entry("cmdHelp2.Click", [this] { openHelp("BS100S0402"); }); });
    // Closes without undoing anything: a location saved earlier on this screen stays saved.
    connect(cancel, &QPushButton::clicked, this, [this] { closeForm(); });
}

void UserGuideOptionsScreen::load() {
    // Opened over another screen, whose tables stay open.
    setFormlogged(false);
    setOffdoing({});
}

void UserGuideOptionsScreen::init() {
    Session& s = session();
    // Any value other than "R", an empty one included, selects the second option.
    m_og1->setValue(trim(s.vars.textOr("puuserguid")) == "R" ? 1 : 2);
    m_ugPath->setText(qs(getGoodPath(s, trim(s.vars.textOr("uglocpath")))));
    restorePosition();
    applyFonts();
    initFlag();
}

void UserGuideOptionsScreen::saveSetting() {
    Session& s = session();
    const std::string choice = m_og1->value() == 1 ? "R" : "L";
    // Set before the table is touched, so that the choice counts for this session even if the user
    // has no `userpref` row. The help message screen reads this variable when its guide link is
    // clicked.
    s.vars.set("puuserguid", choice);
    {
        TableUse userpref(s, "userpref", "usercd");
        const Decimal user = s.vars.numberOr("puusercd", Decimal::fromInt(1));
        // An existing row is updated and none is created. The user number falls back to 1 when
        // `puusercd` is not set.
        if (userpref->seek(tablestore::FieldValue(user))) {
            userpref->replace("userguid", choice);
            userpref->flush();
        }
    }
    s.dialogs().messageBox("Your preferences have been saved", kQuestion, "Warning");
    closeForm();
}

void UserGuideOptionsScreen::getFolder() {
    Session& s = session();
    // The new-style dialog from major version 5 on; its title names it.
    const bool newStyle = majorVersion(s.system().osVersion()) >= 5;
    // The version changes the caption and nothing else. "6.1.0-18-amd64" gives 6 and so the first
    // title; "4.9" gives 4 and the second, as does a text without a leading number, which counts
    // as 0.
    const std::string caption = newStyle ? "Locate a System Backup Folder" : "Select a directory";
    const std::string chosen = s.folderPicker().pickFolder(caption, "/");
    // An empty result means that no folder was chosen, and the path shown before is kept.
    if (!chosen.empty())
        m_ugPath->setText(qs(chosen));
    // Enabled in either case; after an empty result saveLocation() works on the path already
    // shown.
    m_changeLug->setEnabled(true);
}

void UserGuideOptionsScreen::saveLocation() {
    Session& s = session();
    const std::string path = trim(ss(m_ugPath->text()));
    // Only a blank path is refused here; whether the folder exists is not tested.
    if (path.empty()) {
        s.dialogs().messageBox("Invalid Folder Name", kQuestion, "Warning");
        return;
    }
    s.vars.set("uglocpath", path);
    {
        // No order is asked for, so the first row in whatever order is in force takes the path.
        // With an empty table the location is held by the session variable alone.
        TableUse syspaths(s, "syspaths");
        syspaths->goTop();
        if (!syspaths->eof()) {
            syspaths->replace("uglocpath", path);
            syspaths->flush();
        }
    }
    s.dialogs().messageBox("The new User Guide Location on this computer has been saved",
                           kInformation, "Information");
    // Unlike saveSetting(), this leaves the screen open, and the button waits for the next
    // getFolder().
    m_changeLug->setEnabled(false);
}

void UserGuideOptionsScreen::openHelp(const char* code) {
    // Has to be set before the screen opens, because HelpMessageScreen::init() reads its help code
    // from this variable. The previous value is overwritten.
    session().vars.set("callcode", std::string(code));
    openScreen(new HelpMessageScreen(session()));
}

} // namespace cofferly::runtime
