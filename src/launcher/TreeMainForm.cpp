#include "launcher/TreeMainForm.h"

#include "launcher/FavouriteNodes.h"
#include "launcher/Favourites.h"
#include "launcher/Launcher.h"
#include "launcher/SelectionActions.h"
#include "runtime/PassGate.h"
#include "runtime/Session.h"
#include "runtime/forms/ClickLabel.h"
#include "runtime/help/Balloons.h"
#include "runtime/modules/FormRegistry.h"
#include "runtime/traps/ErrorTraps.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <map>

namespace cofferly::launcher {

namespace {

constexpr int kKeyRole = Qt::UserRole + 1;

// The screen's own picture, shown while no start-up picture is: an evening
// sky over two hills.
QPixmap defaultPicture() {
    QPixmap pm(640, 400);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, 400);
    sky.setColorAt(0.0, QColor(0x1f, 0x3b, 0x63));
    sky.setColorAt(0.7, QColor(0xe8, 0x9a, 0x5c));
    p.fillRect(pm.rect(), sky);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xf6, 0xd3, 0x7a));
    p.drawEllipse(QPointF(440, 250), 46, 46);
    p.setBrush(QColor(0x2e, 0x4a, 0x36));
    p.drawEllipse(QPointF(140, 470), 360, 170);
    p.setBrush(QColor(0x23, 0x3a, 0x2a));
    p.drawEllipse(QPointF(560, 500), 330, 180);
    return pm;
}

QPushButton* button(QWidget* parent, const char* name, const char* caption) {
    auto* b = new QPushButton(QString::fromUtf8(caption), parent);
    b->setObjectName(name);
    b->setAutoDefault(true); // Enter presses the focused button
    return b;
}

QLineEdit* infoBox(QWidget* parent, const char* name) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::NoFocus);
    e->setFrame(false);
    return e;
}

} // namespace

TreeMainForm::TreeMainForm(Session& session, QWidget* parent)
    : Form(session, kName, parent), m_pictures(session) {
    setWindowTitle("Cofferly 4");
    setMinMaxButtons(false);
    buildControls();
}

void TreeMainForm::buildControls() {
    m_label1 = new QLabel("Favourites", this);
    m_label1->setObjectName("Label1");
    QFont head = m_label1->font();
    head.setBold(true);
    head.setPointSize(head.pointSize() + 2);
    m_label1->setFont(head);

    m_tree = new QTreeWidget(this);
    m_tree->setObjectName("oletree");
    m_tree->setHeaderHidden(true);
    m_tree->setColumnCount(1);
    m_tree->setSelectionMode(QAbstractItemView::SingleSelection);
    m_tree->setMinimumWidth(220);
    m_tree->installEventFilter(this);
    connect(m_tree, &QTreeWidget::itemClicked, this,
            [this] { entry("oletree.NodeClick", [this] { treeClick(); }); });

    m_choose = button(this, "cmdEditNodes", "Choose");
    m_home = button(this, "cmdHome", "Home");
    connect(m_choose, &QPushButton::clicked, this, [this] {
        entry("cmdEditNodes.Click", [this] {
            runtime::burstBalloon(*this);
            choose();
        });
    });
    connect(m_home, &QPushButton::clicked, this,
            [this] { entry("cmdHome.Click", [this] { home(); }); });

    m_image = new runtime::ClickLabel({}, this);
    m_image->setObjectName("Image1");
    m_image->setAlignment(Qt::AlignCenter);
    m_image->setMinimumSize(200, 140);
    m_image->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_image->installEventFilter(this);
    connect(m_image, &runtime::ClickLabel::clicked, this,
            [this] { entry("Image1.Click", [this] { pictureClick(); }); });

    m_label2 = new QLabel("Pictures", this);
    m_label2->setObjectName("Label2");
    m_prev = button(this, "cmdPrevImg", "<");
    m_next = button(this, "cmdNextImg", ">");
    m_set = button(this, "cmdSetImg", "Set");
    connect(m_prev, &QPushButton::clicked, this,
            [this] { entry("cmdPrevImg.Click", [this] { changeImage("PREV"); }); });
    connect(m_next, &QPushButton::clicked, this,
            [this] { entry("cmdNextImg.Click", [this] { changeImage("NEXT"); }); });
    connect(m_set, &QPushButton::clicked, this,
            [this] { entry("cmdSetImg.Click", [this] { changeImage("SETDEFA"); }); });

    m_dbname = infoBox(this, "dbname");
    m_username = infoBox(this, "username");
    m_dbUsername = infoBox(this, "dbUsername");
    m_dbUsername->installEventFilter(this);
    m_dbUsername->setContextMenuPolicy(Qt::NoContextMenu);

    m_flag = new runtime::ClickLabel({}, this);
    m_flag->setObjectName("FLAG");
    m_flag->setFixedSize(48, 30);
    m_flag->setScaledContents(true);
    // The flag and the link take the focus with Tab; Space or Enter on them
    // is a click.
    m_flag->setFocusPolicy(Qt::TabFocus);

    m_ugLink = new runtime::ClickLabel("User Guide", this);
    m_ugLink->setObjectName("UGlink");
    m_ugLink->setStyleSheet("QLabel { color: #1a4f9c; text-decoration: underline; }"
                            "QLabel:focus { border: 1px dotted #1a4f9c; }");
    m_ugLink->setCursor(Qt::PointingHandCursor);
    m_ugLink->setFocusPolicy(Qt::TabFocus);
    m_ugLink->installEventFilter(this);
    m_hypUG = new QPushButton("UG", this);
    m_hypUG->setObjectName("hypUG");
    m_hypUG->hide();

    m_balloons = new QCheckBox("Show Help Balloons", this);
    m_balloons->setObjectName("chkBalloons");
    m_quit = button(this, "cmdQuit", "Exit");
    connect(m_quit, &QPushButton::clicked, this,
            [this] { entry("cmdQuit.Click", [this] { exitProgram(); }); });

    m_product = new QLabel(QString::fromStdString("Cofferly 4  " + defaultMakerNotice()), this);
    m_product->setObjectName("lblProduct");

    // Tree on the left; the picture with its buttons on the right; the
    // information boxes and the rest along the bottom.
    auto* treeColumn = new QVBoxLayout;
    treeColumn->addWidget(m_label1);
    treeColumn->addWidget(m_tree, 1);
    auto* treeButtons = new QHBoxLayout;
    treeButtons->addWidget(m_choose);
    treeButtons->addWidget(m_home);
    treeColumn->addLayout(treeButtons);

    auto* pictureButtons = new QHBoxLayout;
    pictureButtons->addStretch(1);
    pictureButtons->addWidget(m_label2);
    pictureButtons->addWidget(m_prev);
    pictureButtons->addWidget(m_next);
    pictureButtons->addWidget(m_set);
    auto* pictureColumn = new QVBoxLayout;
    pictureColumn->addWidget(m_image, 1);
    pictureColumn->addLayout(pictureButtons);

    auto* top = new QHBoxLayout;
    top->addLayout(treeColumn, 1);
    top->addLayout(pictureColumn, 3);

    auto* info = new QVBoxLayout;
    info->addWidget(m_dbname);
    info->addWidget(m_username);
    info->addWidget(m_dbUsername);
    auto* side = new QGridLayout;
    side->addWidget(m_flag, 0, 0);
    side->addWidget(m_ugLink, 0, 1);
    side->addWidget(m_balloons, 1, 0, 1, 2);
    side->addWidget(m_quit, 2, 0, 1, 2);
    auto* bottom = new QHBoxLayout;
    bottom->addLayout(info, 1);
    bottom->addLayout(side);

    auto* all = new QVBoxLayout(this);
    all->addLayout(top, 1);
    all->addLayout(bottom);
    all->addWidget(m_product);

    setTabOrder(m_tree, m_choose);
    setTabOrder(m_choose, m_home);
    setTabOrder(m_home, m_prev);
    setTabOrder(m_prev, m_next);
    setTabOrder(m_next, m_set);
    setTabOrder(m_set, m_flag);
    setTabOrder(m_flag, m_ugLink);
    setTabOrder(m_ugLink, m_balloons);
    setTabOrder(m_balloons, m_quit);
    // The picture comes with init (the profile's, or the screen's own). Until
    // then the area holds a stand-in, so that it counts as a picture (it has
    // no caption) from the start; should init not get as far, the screen's
    // own picture is drawn when the area is first shown.
    QPixmap none(1, 1);
    none.fill(Qt::transparent);
    m_image->setPixmap(none);
    m_standIn = true;
}

void TreeMainForm::load() {
    Form::load();
    installSelectionTrap(session(), kName);
    runtime::wireBalloon(*this, m_choose, "BLMAINSC01", "TL");
    wireSelectionGuideLink(*this, m_ugLink);
}

void TreeMainForm::init() {
    Session& s = session();
    refreshNodes();
    restorePosition();
    runtime::addtoformlist(s, this, kName);
    setFormlogged(true);
    initBalloonSwitch();

    // A missing record, field or file leaves the default picture.
    m_picname = profileStartupPicture(s);
    s.tables.close("userpref");
    showPicture(m_picname);
    m_pictures.build(m_picname);

    fillInformation();
    setInfoBackground(m_obackstyle);
    s.vars.set("objmainform", Value(static_cast<QObject*>(this)));
    m_hypUG->hide();

    initFlag();
    applyFonts();
    m_tree->setFocus();
}

// The data source, the profile and the database user as the session holds
// them now.
void TreeMainForm::fillInformation() {
    Session& s = session();
    m_dbname->setText(QString::fromStdString(dataSourceText(s)));
    m_username->setText(QString::fromStdString(profileText(s)));
    m_dbUsername->setText(QString::fromStdString(databaseUserText(s)));
}

void TreeMainForm::gotFocus() {
    Session& s = session();
    s.vars.set("objthisform", Value(static_cast<QObject*>(this)));
    restoreMainWindowOnce(s);
    // A module may have signed another database user in (dbusername,
    // dbusercd) or opened another database: the boxes show it on return.
    fillInformation();
    if (formlogged() && m_choosing) {
        runtime::undoformlist(s, kName);
        m_choosing = false;
        refreshNodes();
        m_tree->update();
    }
}

void TreeMainForm::destroyForm() {
    saveSelectionScreen(*this);
}

void TreeMainForm::languageSwitched() {
    refreshNodes();
    showLanguageMenuBar(session(), altlang());
}

void TreeMainForm::refreshNodes() {
    Session& s = session();
    const std::vector<TreeNode> nodes = favouriteTree(s, s.vars.logicalOr("pa_altlang"));
    s.tables.close("nodefile");
    m_tree->clear();
    std::map<std::string, QTreeWidgetItem*> byKey;
    for (const TreeNode& n : nodes) {
        QTreeWidgetItem* item = nullptr;
        if (n.topLevel()) {
            item = new QTreeWidgetItem(m_tree);
        } else {
            auto parent = byKey.find(n.parent);
            // A program whose heading is not in the tree has nowhere to go.
            if (parent == byKey.end())
                continue;
            item = new QTreeWidgetItem(parent->second);
        }
        item->setText(0, QString::fromStdString(n.text));
        item->setData(0, kKeyRole, QString::fromStdString(n.key));
        byKey[n.key] = item;
    }
}

QTreeWidgetItem* TreeMainForm::node(const std::string& key) const {
    const QString k = QString::fromStdString(key);
    for (QTreeWidgetItemIterator it(m_tree); *it; ++it)
        if ((*it)->data(0, kKeyRole).toString() == k)
            return *it;
    return nullptr;
}

void TreeMainForm::treeClick() {
    // The start closes the running module and its tables: not under a pass.
    if (runtime::putOffDuringPass(session(), [self = QPointer<TreeMainForm>(this)] {
            if (self)
                self->entry("oletree.NodeClick", [&] { self->treeClick(); });
        }))
        return;
    const QList<QTreeWidgetItem*> selected = m_tree->selectedItems();
    if (selected.isEmpty())
        return;
    Session& s = session();
    installSelectionTrap(s, kName);
    const std::string key = selected.front()->data(0, kKeyRole).toString().toStdString();
    const std::string prog = nodeProgram(s, key);
    s.tables.close("nodefile");
    if (!closeRunningModule(s, kName))
        return;
    if (!prog.empty()) {
        runSelectedProgram(s, prog);
        m_tree->clearSelection();
    }
}

void TreeMainForm::choose() {
    m_choosing = true;
    runtime::openScreen(new FavouritesForm(session()));
}

void TreeMainForm::home() {
    if (runtime::putOffDuringPass(session(), [self = QPointer<TreeMainForm>(this)] {
            if (self)
                self->entry("cmdHome.Click", [&] { self->home(); });
        }))
        return;
    startHome(session());
}

void TreeMainForm::exitProgram() {
    exitFromSelection(session());
}

void TreeMainForm::changeImage(const std::string& action) {
    if (m_pictures.changeImage(action, m_picname))
        showPicture(m_picname);
}

void TreeMainForm::pictureClick() {
    Session& s = session();
    if (!s.vars.logicalOr("puclickout"))
        showRegisteredScreens(s);
}

void TreeMainForm::showPicture(const std::string& path) {
    QPixmap pm;
    if (!path.empty())
        pm.load(QString::fromStdString(path));
    m_defaultShown = pm.isNull();
    if (m_defaultShown)
        pm = defaultPicture();
    m_image->setProperty("original", pm);
    const QSize area = m_image->size().expandedTo(QSize(1, 1));
    if (m_image->isVisible()) {
        m_image->setPixmap(pm.scaled(area, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        m_fitPending = false; // scaled to the area as it is now
        m_standIn = false;
        return;
    }
    // Off screen (the screen is still being built, or hidden): the area has
    // not its final size yet, and a smooth scaling costs as much as the
    // photograph has pixels. A quick stand-in of the same size keeps the
    // area what it was (a picture, with its size hint); the smooth picture
    // is made once the area is shown, before it is first painted.
    m_image->setPixmap(pm.scaled(area, Qt::KeepAspectRatio, Qt::FastTransformation));
    m_standIn = true;
    schedulePictureFit();
}

void TreeMainForm::schedulePictureFit() {
    m_fitPending = true;
    if (m_fitPosted)
        return;
    m_fitPosted = true;
    QTimer::singleShot(0, this, [this] {
        m_fitPosted = false;
        fitPicture();
    });
}

void TreeMainForm::fitPicture() {
    // Hidden: nothing to see; the fit stays due until the area is shown.
    if (!m_fitPending || !m_image->isVisible())
        return;
    m_fitPending = false;
    QPixmap pm = m_image->property("original").value<QPixmap>();
    if (pm.isNull()) {
        pm = defaultPicture();
        m_defaultShown = true;
        m_image->setProperty("original", pm);
    }
    // The same picture at the same size is already shown when the area
    // changed only along the side the picture does not fill.
    const QSize area = m_image->size().expandedTo(QSize(1, 1));
    if (!m_standIn && pm.size().scaled(area, Qt::KeepAspectRatio) == m_image->pixmap().size())
        return;
    m_image->setPixmap(pm.scaled(area, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    m_standIn = false;
}

void TreeMainForm::setInfoBackground(bool opaque) {
    const char* style = opaque ? "background: palette(base);" : "background: transparent;";
    for (QLineEdit* e : {m_dbname, m_username, m_dbUsername})
        e->setStyleSheet(style);
}

bool TreeMainForm::eventFilter(QObject* watched, QEvent* e) {
    if (watched == m_tree && e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (QTreeWidgetItem* item = m_tree->currentItem())
                item->setSelected(true);
            entry("oletree.NodeClick", [this] { treeClick(); });
            return true;
        }
    }
    if ((watched == m_flag || watched == m_ugLink) && e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == m_flag)
                entry("flag.Click", [this] { flagClick(); });
            else
                emit m_ugLink->clicked();
            return true;
        }
    }
    // A screen being laid out resizes the picture area several times in a
    // row, and a smooth scaling of a photograph is costly: it is scaled
    // once, when the events of the moment have been dealt with, or before
    // the area is next painted if that comes first.
    if (watched == m_image && (e->type() == QEvent::Resize || e->type() == QEvent::Show))
        schedulePictureFit();
    if (watched == m_image && e->type() == QEvent::Paint && m_fitPending)
        fitPicture();
    if (watched == m_dbUsername) {
        if (e->type() == QEvent::Enter)
            setInfoBackground(true);
        else if (e->type() == QEvent::Leave)
            setInfoBackground(m_obackstyle);
        else if (e->type() == QEvent::MouseButtonRelease &&
                 static_cast<QMouseEvent*>(e)->button() == Qt::RightButton)
            m_obackstyle = !m_obackstyle;
    }
    return Form::eventFilter(watched, e);
}

} // namespace cofferly::launcher
