/*
 * Builds the favourites screen and keeps its list in step with `m_nodes`, the rows read from the
 * table. List row n stands for `m_nodes[n]`, so a row number from a click or key serves directly
 * as the index. A toggle or a change of the show flag goes through the functions of
 * FavouriteNodes.h, which take `m_nodes` along, and showLines() then refills the list from it. A
 * switch of language reads the table again first.
 */
#include "launcher/Favourites.h"

#include "platform/Dialogs.h"
#include "runtime/Session.h"
#include "runtime/forms/ClickLabel.h"

#include <QCheckBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

namespace cofferly::launcher {

namespace {

// Positions in the menu that rowMenu() puts up, counted from 1 with the separator as 2; adding or
// moving an entry there means changing these.
constexpr int kBarToggle = 1;
constexpr int kBarRename = 3;

} // namespace

FavouritesForm::FavouritesForm(Session& session, QWidget* parent) : Form(session, kName, parent) {
    setWindowTitle("Work with Program selection favourites - MainFrm2");
    setMinMaxButtons(false);

    m_list = new QListWidget(this);
    m_list->setObjectName("nodsx");
    // The lines line up by character position.
    m_list->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    // Lets eventFilter() see Enter and Escape before the list handles them.
    m_list->installEventFilter(this);
    // The row number is captured, not the item: showLines() clears the list, which deletes every
    // item.
    connect(m_list, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        const int row = m_list->row(item);
        entry("nodsx.DblClick", [this, row] { toggleRow(row); });
    });
    connect(m_list, &QListWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        QListWidgetItem* item = m_list->itemAt(at);
        // A click below the last line hits no item and gives -1, which rowMenu() ignores.
        const int row = item ? m_list->row(item) : -1;
        const QPoint global = m_list->viewport()->mapToGlobal(at);
        entry("nodsx.RightClick", [this, row, global] { rowMenu(row, global); });
    });

    m_info =
        new QLabel("Double click to toggle Favourite Setting - Right click for more options", this);
    m_info->setObjectName("lblInfo");
    m_progNames = new QCheckBox("Show Program Names", this);
    m_progNames->setObjectName("chkProgNames");
    // `clicked` comes only from the user, so the setChecked() in init() writes nothing to the
    // table.
    connect(m_progNames, &QCheckBox::clicked, this,
            [this](bool on) { entry("chkProgNames.Click", [this, on] { showProgramNames(on); }); });
    m_rename = new QPushButton("Rename", this);
    m_rename->setObjectName("cmdRename");
    m_rename->setAutoDefault(true);
    connect(m_rename, &QPushButton::clicked, this,
            [this] { entry("cmdRename.Click", [this] { rename(); }); });
    m_close = new QPushButton("Close", this);
    m_close->setObjectName("cmdClose");
    m_close->setAutoDefault(true);
    connect(m_close, &QPushButton::clicked, this, [this] { closeForm(); });
    m_flag = new runtime::ClickLabel({}, this);
    m_flag->setObjectName("FLAG");
    m_flag->setFixedSize(48, 30);
    m_flag->setScaledContents(true);

    auto* grid = new QGridLayout(this);
    grid->addWidget(m_info, 0, 0, 1, 3);
    grid->addWidget(m_flag, 0, 3, Qt::AlignRight);
    grid->addWidget(m_list, 1, 0, 1, 4);
    grid->addWidget(m_progNames, 2, 0);
    grid->setColumnStretch(1, 1);
    grid->addWidget(m_rename, 2, 2);
    grid->addWidget(m_close, 2, 3);
    setTabOrder(m_list, m_progNames);
    setTabOrder(m_progNames, m_rename);
    setTabOrder(m_rename, m_close);
}

void FavouritesForm::load() {
    // Opened over the tree-view screen: its tables stay open.
    setFormlogged(false);
    setOffdoing({});
}

void FavouritesForm::init() {
    // Centred until the user has given it a place of its own.
    QRect r(QPoint(0, 0), QSize(620, 460));
    if (QWidget* area = frame()->parentWidget())
        r.moveCenter(area->rect().center());
    setFormRect(r);
    // Comes after the centring so that a saved place replaces it.
    restorePosition();
    initFlag(); // the menu bar stays as it is
    fillList();
    // The box writes its flag to every record at once, so the first record speaks for all; an
    // empty table leaves it unticked.
    m_progNames->setChecked(!m_nodes.empty() && m_nodes.front().showprognm);
    showLines();
    windowShade(false);
    session().vars.set("objthisform", Value(static_cast<QObject*>(this)));
    applyFonts();
    m_list->setFocus();
}

// Toggling skips headings, so their flags can lag behind their programs until this pass.
void FavouritesForm::destroyForm() {
    alignHeadingFavourites(session());
    Form::destroyForm();
}

// Each row holds its text in one language only, so the table has to be read again.
void FavouritesForm::languageSwitched() {
    fillList();
    showLines();
}

// `otext` is taken only when both variables are true; otherwise the rows show `etext`.
void FavouritesForm::fillList() {
    Session& s = session();
    m_nodes = readNodeList(s, s.vars.logicalOr("pushowflag") && s.vars.logicalOr("pa_altlang"));
}

void FavouritesForm::showLines() {
    // Read before clear(), which drops the current row. With row 5 current, a refill of six or
    // more lines selects it again; one of five lines leaves none selected.
    const int current = m_list->currentRow();
    m_list->clear();
    // Shows `line` as stored, so whatever changes a row's flags must rebuild its line before this
    // runs.
    for (const NodeRow& r : m_nodes)
        m_list->addItem(QString::fromStdString(r.line));
    if (current >= 0 && current < m_list->count())
        m_list->setCurrentRow(current);
}

void FavouritesForm::toggleRow(int row) {
    // -1 arrives here when Enter is pressed with no current row.
    if (row < 0 || static_cast<std::size_t>(row) >= m_nodes.size())
        return;
    if (m_nodes[static_cast<std::size_t>(row)].heading()) {
        session().dialogs().messageBox("Double click on a Program name and try again",
                                       platform::style::kQuestion, "Information");
        return;
    }
    toggleFavourite(session(), m_nodes, static_cast<std::size_t>(row));
    showLines();
}

// A heading gets the same menu; choosing the toggle there ends in the message of toggleRow(). Any
// result other than the two known positions does nothing.
void FavouritesForm::rowMenu(int row, const QPoint& globalPos) {
    if (row < 0 || static_cast<std::size_t>(row) >= m_nodes.size())
        return;
    const int bar = runtime::showShortcutMenu(
        session(), *this,
        {runtime::MenuEntry::item("Toggle the Favourite setting"), runtime::MenuEntry::line(),
         runtime::MenuEntry::item("Rename", 'R')},
        globalPos);
    if (bar == kBarToggle)
        toggleRow(row);
    else if (bar == kBarRename)
        rename();
}

void FavouritesForm::showProgramNames(bool on) {
    setShowProgNames(session(), m_nodes, on);
    showLines();
}

void FavouritesForm::rename() {
    session().dialogs().messageBox(kRenameText, platform::style::kQuestion, "Warning");
}

bool FavouritesForm::eventFilter(QObject* watched, QEvent* e) {
    if (watched == m_list && e->type() == QEvent::KeyPress) {
        // Return and keypad Enter run the same step as a double-click, under the same entry name.
        // Returning true keeps the key from the list; all other keys go on to the base class.
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            const int row = m_list->currentRow();
            entry("nodsx.DblClick", [this, row] { toggleRow(row); });
            return true;
        }
        if (key == Qt::Key_Escape) {
            closeForm();
            return true;
        }
    }
    return Form::eventFilter(watched, e);
}

} // namespace cofferly::launcher
