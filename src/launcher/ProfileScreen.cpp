/*
 * Shows the modal profile selection screen and leaves its decisions to ProfileChoice. exec()
 * starts the form under the error guard, shows it and waits in a local event loop until it is
 * hidden. The handlers for list, flag and OK run through entry() and call m_choice, which answers
 * through two callbacks that change the flag picture and the captions. showChoice() copies the
 * font texts and the flag's visibility into the widgets, and m_filling keeps the list handler
 * quiet while init() fills the list.
 */
#include "launcher/ProfileScreen.h"

#include "runtime/Session.h"
#include "runtime/forms/Captions.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QEventLoop>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScreen>

namespace cofferly::launcher {

namespace {

// The parent widget owns the label and deletes it, so callers keep the pointer without freeing it.
QLabel* label(QWidget* parent, const char* name, const char* text) {
    auto* l = new QLabel(QString::fromUtf8(text), parent);
    l->setObjectName(name);
    return l;
}

QLineEdit* readOnlyBox(QWidget* parent, const char* name) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setReadOnly(true);
    return e;
}

} // namespace

// The two lambdas are only stored here. They run from choose() and flagClick(), by which time the
// constructor has created the widgets.
ProfileScreen::ProfileScreen(Session& session, QWidget* parent)
    : Form(session, "BS000S07", parent),
      m_choice(
          session, [this](bool other) { applyLanguage(other); },
          [this](bool other) {
              showflag(*this,
                       static_cast<int>(
                           this->session().vars.numberOr(other ? "oflag" : "eflag").toInt()));
          }) {
    // The screen is waited for and then goes with the start-up's stack
    // frame: a close must not also schedule its deletion.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setWindowTitle("Choose Preferences - BS000S07");
    // CustomizeWindowHint turns off the default window decorations, so the title bar and the close
    // box have to be asked for by name.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setWindowModality(Qt::ApplicationModal);

    auto* grid = new QGridLayout(this);
    auto* product = label(this, "Label5", "Cofferly");
    QFont big = product->font();
    big.setPointSize(big.pointSize() + 8);
    big.setBold(true);
    product->setFont(big);
    grid->addWidget(product, 0, 0, 1, 2);
    m_flag = label(this, "FLAG", "");
    // The label starts without content, so its size is set here instead of being taken from a text
    // or picture.
    m_flag->setFixedSize(48, 32);
    m_flag->setCursor(Qt::PointingHandCursor);
    // QLabel has no click signal, so eventFilter() watches its mouse events.
    m_flag->installEventFilter(this);
    grid->addWidget(m_flag, 0, 2, Qt::AlignRight);
    grid->addWidget(label(this, "Label1", "To begin, select your User Profile"), 1, 0, 1, 3);
    m_list = new QComboBox(this);
    m_list->setObjectName("UCDSx");
    grid->addWidget(m_list, 2, 0, 1, 3);
    grid->addWidget(label(this, "Label6", "Font and font sizes"), 3, 0, 1, 3);
    m_fontName = readOnlyBox(this, "pfontna");
    m_fontSize = readOnlyBox(this, "pfontsz");
    m_fontBold = readOnlyBox(this, "pfontbo");
    grid->addWidget(m_fontName, 4, 0);
    grid->addWidget(m_fontSize, 4, 1);
    grid->addWidget(m_fontBold, 4, 2);
    m_ok = new QPushButton("OK", this);
    m_ok->setObjectName("cmdOK");
    m_ok->setDefault(true);
    grid->addWidget(m_ok, 5, 2);

    connect(m_list, &QComboBox::currentIndexChanged, this, [this](int row) {
        if (m_filling)
            return;
        entry("UCDSx.InteractiveChange", [&] {
            m_choice.choose(row);
            showChoice();
        });
    });
    connect(m_ok, &QPushButton::clicked, this, [this] { entry("cmdOK.Click", [&] { onOk(); }); });
}

void ProfileScreen::load() {
    // The screen reads the userpref table the start-up has open: nothing is
    // closed here.
    setFormlogged(false);
}

void ProfileScreen::init() {
    // The size must be settled first, because the centring below uses rect().
    adjustSize();
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // With the area's centre at (960, 520) and the widget's at (200, 150), the corner goes to
        // (760, 370).
        move(area.center() - rect().center());
    }
    // Has to come before the list is filled, since it produces both the rows and the selected
    // index.
    m_choice.open();
    // Adding the first item to an empty combo box makes it current and fires the change signal.
    // Without this guard choose(0) would run and replace the remembered selection before
    // setCurrentIndex() reads it.
    m_filling = true;
    m_list->clear();
    for (const ProfileRow& r : m_choice.rows())
        m_list->addItem(QString::fromStdString(r.name));
    m_list->setCurrentIndex(m_choice.selected());
    m_filling = false;
    showChoice();
}

void ProfileScreen::showChoice() {
    m_fontName->setText(QString::fromStdString(m_choice.fontName()));
    m_fontSize->setText(QString::fromStdString(m_choice.fontSize()));
    m_fontBold->setText(QString::fromStdString(m_choice.fontBold()));
    m_flag->setVisible(m_choice.flagVisible());
}

void ProfileScreen::applyLanguage(bool other) {
    Session& s = session();
    showflag(*this, static_cast<int>(s.vars.numberOr(other ? "oflag" : "eflag").toInt()));
    getcaptions(*this, other ? "o" : "e");
    setProperty("language", other ? "o" : "e");
}

bool ProfileScreen::eventFilter(QObject* watched, QEvent* e) {
    // The release counts whichever mouse button it was, and true stops further handling.
    // showChoice() is not needed, since a flag click changes neither the font texts nor the flag's
    // visibility.
    if (watched == m_flag && e->type() == QEvent::MouseButtonRelease) {
        entry("FLAG.Click", [&] { m_choice.flagClick(); });
        return true;
    }
    return Form::eventFilter(watched, e);
}

void ProfileScreen::onOk() {
    m_choice.ok();
    // OK and the close box both end with a hidden screen; this flag is what tells them apart in
    // exec(). An exception from m_choice.ok() would skip it.
    m_accepted = true;
    close();
}

void ProfileScreen::closeEvent(QCloseEvent* e) {
    Form::closeEvent(e);
}

bool ProfileScreen::exec() {
    runtime::guard(session(), "DO FORM BS000S07", "MENU", [&] { start(); });
    // Events handled during the wait may delete the screen. The QPointer then turns null, which
    // ends the loop and makes the result false instead of reading a dead object.
    QPointer<ProfileScreen> self(this);
    show();
    raise();
    activateWindow();
    // Waited for: the close box or OK hides the screen and ends the wait.
    while (self && self->isVisible())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return self && self->m_accepted;
}

} // namespace cofferly::launcher
