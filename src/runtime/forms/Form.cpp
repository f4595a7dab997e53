#include "runtime/forms/Form.h"

#include "runtime/PassGate.h"
#include "runtime/Session.h"
#include "runtime/forms/Captions.h"
#include "runtime/forms/Geometry.h"
#include "runtime/forms/HelpBalloon.h"
#include "runtime/forms/TableUse.h"
#include "runtime/modules/FormRegistry.h"
#include "runtime/traps/ErrorTraps.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QTimer>

#include <algorithm>

namespace cofferly::runtime {

namespace {

constexpr int kShadeRest = 10; // the uncovered shade's side, pixels

// The shade: a dimmed hatch that says "another screen is in front".
QPixmap shadePixmap() {
    QPixmap pm(64, 64);
    pm.fill(QColor(96, 96, 110, 150));
    QPainter p(&pm);
    p.setPen(QPen(QColor(255, 255, 255, 40), 2));
    for (int i = -64; i < 128; i += 8)
        p.drawLine(i, 0, i + 64, 64);
    return pm;
}

// Inserts the accelerator marker before the first occurrence of `key`;
// other ampersands are doubled so they show as themselves.
QString menuText(const MenuEntry& e) {
    QString t = qs(e.text);
    t.replace(u'&', QStringLiteral("&&"));
    if (e.accessKey == 0)
        return t;
    const QChar key = QChar::fromLatin1(e.accessKey);
    for (qsizetype i = 0; i < t.size(); ++i) {
        if (t[i].toUpper() == key.toUpper()) {
            t.insert(i, u'&');
            return t;
        }
    }
    return t + QStringLiteral(" (&") + key + u')';
}

} // namespace

MenuEntry MenuEntry::parse(std::string_view prompt) {
    if (prompt == "\\-")
        return line();
    MenuEntry e;
    std::string_view rest = prompt;
    if (rest.size() >= 2 && rest[0] == '\\' && rest[1] != '<' && rest[1] != '-') {
        e.disabled = true;
        rest.remove_prefix(1);
    }
    for (std::size_t i = 0; i < rest.size(); ++i) {
        if (rest[i] == '\\' && i + 1 < rest.size() && rest[i + 1] == '<') {
            if (i + 2 < rest.size() && e.accessKey == 0)
                e.accessKey = rest[i + 2];
            ++i;
            continue;
        }
        e.text.push_back(rest[i]);
    }
    return e;
}

Form::Form(Session& session, std::string_view screenName, QWidget* parent)
    : QWidget(parent), m_session(session) {
    const std::string name = upper(screenName);
    Q_ASSERT_X(!name.empty() && name.size() <= 8, "Form", "screen names have 1 to 8 characters");
    setObjectName(qs(name));
    setAttribute(Qt::WA_DeleteOnClose);

    m_shade = new QLabel(this);
    m_shade->setObjectName(QStringLiteral("lbImage"));
    m_shade->setPixmap(shadePixmap());
    m_shade->setScaledContents(true);
    m_shade->setGeometry(0, 0, kShadeRest, kShadeRest);
    m_shade->hide();
}

Form::~Form() = default;

std::string Form::screenName() const {
    return ss(objectName());
}

void Form::start() {
    load();
    init();
}

QWidget* Form::frame() {
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
        return sub;
    return this;
}

const QWidget* Form::frame() const {
    return const_cast<Form*>(this)->frame();
}

QRect Form::formRect() const {
    return frame()->geometry();
}

void Form::setFormRect(const QRect& r) {
    frame()->setGeometry(r);
}

void Form::escapePresses(QAbstractButton* button) {
    m_escapeButton = button;
}

void Form::keyPressEvent(QKeyEvent* e) {
    // Not a shortcut: a shortcut of the screen also sees the keys typed into
    // its pop-ups, after an open drop-down list has already closed itself on
    // the same Escape. A key press reaches the screen only when none of its
    // controls took it, and never from a pop-up (a window of its own).
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier && m_escapeButton &&
        m_escapeButton->isEnabled()) {
        e->accept();
        m_escapeButton->click();
        return;
    }
    QWidget::keyPressEvent(e);
}

Form* Form::opener() const {
    return m_opener.data();
}

void Form::setOpener(Form* opener) {
    m_opener = opener;
}

namespace {

// The windows a closing screen leaves behind: the opener comes forward only
// when the window in front then is one of them (a screen that came up while
// this one closed, a module started from its Destroy, stays in front).
QList<QPointer<QWidget>> windowsNow(const QWidget* frame) {
    QList<QPointer<QWidget>> now;
    if (auto* sub = qobject_cast<const QMdiSubWindow*>(frame); sub && sub->mdiArea()) {
        for (QMdiSubWindow* w : sub->mdiArea()->subWindowList())
            now.append(w);
    } else {
        for (QWidget* w : QApplication::topLevelWidgets())
            now.append(w);
    }
    return now;
}

QWidget* windowInFront(const QWidget* openerFrame) {
    if (auto* sub = qobject_cast<const QMdiSubWindow*>(openerFrame); sub && sub->mdiArea())
        return sub->mdiArea()->activeSubWindow();
    return QApplication::activeWindow();
}

} // namespace

void Form::bringOpenerForward(const QList<QPointer<QWidget>>& before) {
    QPointer<Form> op = m_opener;
    if (!op)
        return;
    // Once this screen's window is gone and the window system and the MDI
    // area have made their own choice of the window in front.
    connect(frame(), &QObject::destroyed, op, [op, before] {
        QTimer::singleShot(0, op, [op, before] {
            if (!op)
                return;
            QWidget* f = op->frame();
            if (!f->isVisible())
                return;
            QWidget* front = windowInFront(f);
            if (front && front != f && !before.contains(front))
                return;
            f->raise();
            auto* sub = qobject_cast<QMdiSubWindow*>(f);
            if (sub && sub->mdiArea() && sub->mdiArea()->activeSubWindow() != sub) {
                sub->mdiArea()->setActiveSubWindow(sub); // runs its GotFocus
                return;
            }
            if (!sub)
                f->activateWindow();
            op->focusGained();
        });
    });
}

bool Form::closeForm() {
    QWidget* f = frame();
    return f->close();
}

void Form::focusGained() {
    // An activation that arrives while a pass runs (the window system's, or
    // one a closing screen hands on) waits for it: GotFocus cuts the
    // registry back and may close screens and rebuild from the tables.
    if (m_focusPutOff)
        return;
    if (putOffDuringPass(m_session, [self = QPointer<Form>(this)] {
            if (!self)
                return;
            self->m_focusPutOff = false;
            if (!self->m_destroyed)
                self->focusGained();
        })) {
        m_focusPutOff = true;
        return;
    }
    m_activated = true;
    entry("GotFocus", [this] {
        gotFocus();
        m_offdoing.clear();
    });
}

HelpBalloon* Form::balloon() const {
    return m_balloon;
}

HelpBalloon* Form::addBalloon() {
    if (!m_balloon) {
        m_balloon = new HelpBalloon(this);
        m_balloon->setObjectName(QStringLiteral("CYimg"));
    }
    m_objBalloon = "CYimg";
    return m_balloon;
}

void Form::removeBalloon() {
    delete m_balloon;
    m_balloon = nullptr;
    m_objBalloon.clear();
}

void Form::flagClick() {
    if (m_altlang) {
        m_altlang = false;
        showflag(*this, static_cast<int>(m_session.vars.numberOr("eflag").toInt()));
        getcaptions(*this, "e");
    } else {
        m_altlang = true;
        showflag(*this, static_cast<int>(m_session.vars.numberOr("oflag").toInt()));
        getcaptions(*this, "o");
    }
    languageSwitched();
}

void Form::windowShade(bool cover) {
    if (!m_session.vars.logicalOr("windowshade", false))
        return;
    if (cover) {
        m_shade->setGeometry(0, 0, width(), height());
        m_shade->raise();
        m_shade->show();
    } else {
        m_shade->setGeometry(0, 0, kShadeRest, kShadeRest);
        m_shade->hide();
    }
    m_shaded = cover;
}

int Form::shortcutMenu(const std::vector<MenuEntry>& entries, const QPoint& globalPos) {
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("shortMenu"));
    int bar = 0;
    for (const MenuEntry& e : entries) {
        ++bar;
        QAction* a = e.separator ? menu.addSeparator() : menu.addAction(menuText(e));
        a->setData(bar);
        a->setEnabled(!e.disabled && !e.separator);
    }
    QAction* chosen = m_menuChooser ? m_menuChooser(menu, globalPos) : menu.exec(globalPos);
    if (!chosen || !chosen->isEnabled())
        return 0;
    return chosen->data().toInt();
}

QWidget* Form::control(std::string_view name) const {
    const QString n = QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
    const auto all = findChildren<QWidget*>();
    for (QWidget* w : all)
        if (w->objectName().compare(n, Qt::CaseInsensitive) == 0)
            return w;
    return nullptr;
}

QCheckBox* Form::balloonCheck() const {
    return qobject_cast<QCheckBox*>(control("chkBalloons"));
}

bool Form::balloonsOn() const {
    if (const QCheckBox* c = balloonCheck())
        return c->isChecked();
    return m_session.vars.logicalOr("pshowballoons", true);
}

void Form::entry(std::string_view procedure, const std::function<void()>& body) {
    const std::string where = screenName() + "." + std::string(procedure);
    eventEntry(m_session, where, body, [this] {
        if (m_session.quitApplication)
            m_session.quitApplication();
        else
            QCoreApplication::quit();
    });
}

std::string Form::programCode() const {
    const std::string name = screenName();
    const std::size_t n = name.size();
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    if (n > 3 && name[n - 3] == 'S' && digit(name[n - 2]) && digit(name[n - 1]))
        return name.substr(0, n - 3);
    return name;
}

void Form::installScreenTrap() {
    // The trap reports progname: the module's program code.
    m_session.vars.set("progname", programCode());
    installErrtrapa(m_session, programCode());
}

void Form::load() {
    m_session.tables.closeAll();
    if (m_session.vars.has("datefmt"))
        m_session.dates.applySetting(m_session.vars.get("datefmt"));
    m_session.tables.settings.deletedHidden = true;
    m_formlogged = false;
    m_offdoing.clear();
}

void Form::init() {
    restorePosition();
    applyFonts();
    initBalloonSwitch();
    initFlag();
}

void Form::gotFocus() {
    const std::string name = screenName();
    if (!m_formlogged) {
        addtoformlist(m_session, this, name);
        m_formlogged = true;
    } else {
        undoformlist(m_session, name);
        windowShade(false);
    }
    m_session.vars.set("objthisform", Value(static_cast<QObject*>(this)));
}

void Form::destroyForm() {
    if (const QCheckBox* c = balloonCheck())
        m_session.vars.set("pshowballoons", c->isChecked());
    resizform(*this, screenName(), "C");
}

void Form::restorePosition() {
    resizform(*this, screenName(), "I");
}

void Form::applyFonts() {
    rescale(*this);
}

void Form::initBalloonSwitch() {
    m_objBalloon.clear();
    QCheckBox* c = balloonCheck();
    if (!c)
        return;
    c->setChecked(m_session.vars.logicalOr("pshowballoons", true));
    if (!c->property("cofferlyWired").toBool()) {
        c->setProperty("cofferlyWired", true);
        connect(c, &QCheckBox::toggled, this,
                [this](bool on) { m_session.vars.set("pshowballoons", on); });
    }
}

void Form::initFlag() {
    m_altlang = m_session.vars.logicalOr("pa_altlang", false);
    QWidget* flag = control("flag");
    if (!flag)
        return;
    wireFlag(flag);
    if (!m_session.vars.logicalOr("pushowflag", false)) {
        flag->hide();
        return;
    }
    if (static_cast<int>(m_session.vars.numberOr("oflag").toInt()) == 0 ||
        static_cast<int>(m_session.vars.numberOr("eflag").toInt()) == 0) {
        flag->hide();
        return;
    }
    if (m_altlang) {
        m_altlang = false;
        flagClick();
    } else {
        showflag(*this, static_cast<int>(m_session.vars.numberOr("eflag").toInt()));
    }
    flag->show();
}

void Form::wireFlag(QWidget* flag) {
    if (!flag || flag->property("cofferlyWired").toBool())
        return;
    flag->setProperty("cofferlyWired", true);
    flag->installEventFilter(this);
    flag->setCursor(Qt::PointingHandCursor);
}

bool Form::event(QEvent* e) {
    if (e->type() == QEvent::WindowActivate && isWindow())
        focusGained();
    return QWidget::event(e);
}

bool Form::eventFilter(QObject* watched, QEvent* e) {
    // A click is the left button; other buttons leave the language alone.
    if (e->type() == QEvent::MouseButtonRelease && watched == control("flag") &&
        static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) {
        entry("flag.Click", [this] { flagClick(); });
        return true;
    }
    return QWidget::eventFilter(watched, e);
}

void Form::showEvent(QShowEvent* e) {
    hookSubWindow();
    QWidget::showEvent(e);
}

void Form::hookSubWindow() {
    auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget());
    if (!sub || sub == m_hookedSub || !sub->mdiArea())
        return;
    m_hookedSub = sub;
    connect(sub->mdiArea(), &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* w) {
        if (w && w == m_hookedSub)
            focusGained();
    });
    // The workspace may have made the sub-window active before the screen
    // was first shown (while a message box of its Init was up, say): that
    // activation is the screen's first.
    if (sub->mdiArea()->activeSubWindow() == sub)
        focusGained();
}

void Form::closeEvent(QCloseEvent* e) {
    // Asked to close while a pass runs (by a timer, the window system, or
    // the registry on behalf of a launch): the screen stays until the pass
    // is over, so that Destroy never closes the tables under it.
    if (!m_destroyed && putOffDuringPass(m_session, [outer = QPointer<QWidget>(frame())] {
            if (outer)
                outer->close();
        })) {
        e->ignore();
        return;
    }
    if (!m_destroyed) {
        m_destroyed = true;
        // Taken before Destroy: a module it starts is a window that came up
        // while this screen closed, and keeps the front and the keyboard.
        const QList<QPointer<QWidget>> before = windowsNow(frame());
        entry("Destroy", [this] { destroyForm(); });
        bringOpenerForward(before);
    }
    e->accept();
}

void Form::resizeEvent(QResizeEvent* e) {
    if (m_shaded)
        m_shade->setGeometry(0, 0, width(), height());
    QWidget::resizeEvent(e);
}

namespace {

QMdiArea* screenArea(Session& session) {
    if (session.vars.has("objmainform")) {
        const Value& v = session.vars.get("objmainform");
        if (v.kind() == Value::Kind::Object)
            if (auto* main = qobject_cast<Form*>(v.object()))
                if (auto* sub = qobject_cast<QMdiSubWindow*>(main->parentWidget()))
                    return sub->mdiArea();
    }
    const auto tops = QApplication::topLevelWidgets();
    for (QWidget* w : tops)
        if (auto* mw = qobject_cast<QMainWindow*>(w))
            if (auto* area = qobject_cast<QMdiArea*>(mw->centralWidget()))
                return area;
    return nullptr;
}

// The screen the user works in: the active sub-window's screen, else the
// active top-level screen, else the screen that last took the focus.
Form* screenInFront(Session& session) {
    if (QMdiArea* area = screenArea(session))
        if (QMdiSubWindow* sub = area->activeSubWindow())
            if (auto* f = qobject_cast<Form*>(sub->widget()))
                return f;
    if (auto* f = qobject_cast<Form*>(QApplication::activeWindow()))
        return f;
    if (session.vars.has("objthisform")) {
        const Value& v = session.vars.get("objthisform");
        if (v.kind() == Value::Kind::Object)
            if (auto* f = qobject_cast<Form*>(v.object()); f && f->frame()->isVisible())
                return f;
    }
    return nullptr;
}

// A screen opens no larger than the workspace and inside it, so that its
// title bar can always be taken (a place saved on a larger main window may
// lie outside a smaller one).
void keepInWorkspace(QMdiSubWindow* sub) {
    QMdiArea* area = sub->mdiArea();
    if (!area || !area->isVisible())
        return;
    const QRect room = area->viewport()->rect();
    if (room.isEmpty())
        return;
    const QSize size(std::min(sub->width(), room.width()), std::min(sub->height(), room.height()));
    const QPoint corner(std::clamp(sub->x(), 0, room.width() - size.width()),
                        std::clamp(sub->y(), 0, room.height() - size.height()));
    sub->setGeometry(QRect(corner, size));
}

// Keeps the screens inside the workspace when it gets smaller (the main
// window made smaller, or put back to a smaller saved size while the first
// screens open): one per workspace.
class WorkspaceFitter : public QObject {
public:
    explicit WorkspaceFitter(QMdiArea* area) : QObject(area), m_area(area) {
        setObjectName(QStringLiteral("screenFitter"));
        area->viewport()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() == QEvent::Resize && watched == m_area->viewport()) {
            for (QMdiSubWindow* sub : m_area->subWindowList())
                if (qobject_cast<Form*>(sub->widget()) && !sub->isMaximized() &&
                    !sub->isMinimized())
                    keepInWorkspace(sub);
        }
        return false;
    }

private:
    QMdiArea* m_area;
};

void fitScreensOf(QMdiArea* area) {
    // Found by name: the class has no meta-object of its own to find it by.
    if (!area->findChild<QObject*>(QStringLiteral("screenFitter"), Qt::FindDirectChildrenOnly))
        new WorkspaceFitter(area);
}

void focusFirstControl(Form* form) {
    QWidget* target = form->focusWidget();
    if (!target || !form->isAncestorOf(target)) {
        target = nullptr;
        for (QWidget* w = form->nextInFocusChain(); w && w != form; w = w->nextInFocusChain()) {
            if (form->isAncestorOf(w) && w->isVisibleTo(form) && w->isEnabled() &&
                (w->focusPolicy() & Qt::TabFocus)) {
                target = w;
                break;
            }
        }
    }
    (target ? target : form)->setFocus(Qt::OtherFocusReason);
}

} // namespace

Form* openScreen(Form* form) {
    QPointer<Form> guard(form);
    form->setOpener(screenInFront(form->session()));
    if (QMdiArea* area = screenArea(form->session())) {
        const Qt::WindowFlags flags = form->minMaxButtons() ? Qt::WindowFlags()
                                                            : Qt::SubWindow | Qt::WindowTitleHint |
                                                                  Qt::WindowSystemMenuHint |
                                                                  Qt::WindowCloseButtonHint;
        const QSize design = form->size();
        QMdiSubWindow* sub = area->addSubWindow(form, flags);
        sub->setAttribute(Qt::WA_DeleteOnClose);
        // The screen's own design size inside the frame (the sub-window would
        // take the screen's size hint instead).
        if (form->testAttribute(Qt::WA_Resized))
            sub->resize(
                (design.grownBy(sub->contentsMargins())).expandedTo(sub->minimumSizeHint()));
        // The design place, the workspace's top-left corner, until Init
        // restores a saved one (the area's own placement would put it beside
        // the maximized selection screen, partly outside the workspace).
        sub->move(0, 0);
    } else if (!form->minMaxButtons()) {
        form->setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    }
    try {
        form->start();
    } catch (...) {
        if (guard)
            guard->frame()->deleteLater();
        throw;
    }
    if (!guard)
        return nullptr;
    auto* sub = qobject_cast<QMdiSubWindow*>(form->frame());
    if (sub && sub->mdiArea()) {
        keepInWorkspace(sub);
        fitScreensOf(sub->mdiArea());
    }
    form->frame()->show();
    // In front and active, with the keyboard in it.
    if (sub && sub->mdiArea()) {
        sub->mdiArea()->setActiveSubWindow(sub);
        // The area may have activated the sub-window while it was shown,
        // before the screen listened: that first activation is its own.
        if (sub->mdiArea()->activeSubWindow() == sub && !form->activated())
            form->focusGained();
        focusFirstControl(form);
    }
    return form;
}

int showShortcutMenu(Session& session, Form& owner, const std::vector<MenuEntry>& entries,
                     const QPoint& globalPos) {
    if (session.vars.has("objmainform")) {
        const Value& v = session.vars.get("objmainform");
        if (v.kind() == Value::Kind::Object)
            if (auto* main = qobject_cast<Form*>(v.object()))
                return main->shortcutMenu(entries, globalPos);
    }
    return owner.shortcutMenu(entries, globalPos);
}

int openModuleScreen(Session& session, std::string_view program,
                     const std::function<Form*()>& make) {
    bool up = false;
    eventEntry(
        session, program, [&] { up = openScreen(make()) != nullptr; },
        [&session] {
            if (session.quitApplication)
                session.quitApplication();
            else
                QCoreApplication::quit();
        });
    return up ? 0 : 1;
}

} // namespace cofferly::runtime
