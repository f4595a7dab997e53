/*
 * Stores each screen's place in formposn, spreads the user's font over a form's controls, and
 * scales and places forms against the reference screen. resizform reads and writes the row for a
 * user and screen, and rescale looks in the same row for a font that overrides the session's. The
 * placing functions call scaleForm before computing a position, because the position depends on
 * the scaled size. Font walks start from a form's direct children: resizeme decides what to enter,
 * resizeme2 handles what lies inside, and both end in applyFont.
 */
#include "runtime/forms/Geometry.h"

#include "platform/Dialogs.h"
#include "runtime/Session.h"
#include "runtime/forms/CommandGroup.h"
#include "runtime/forms/Form.h"
#include "runtime/forms/OptionGroup.h"
#include "runtime/forms/TableUse.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>

#include <algorithm>
#include <vector>

namespace cofferly::runtime {

namespace {

// The font chooser's own controls keep their fonts: a control is skipped
// when its name occurs, case-sensitively, within this text.
constexpr const char* kFontChooserNames = "_CBOFONTNAME1 Fsizesx cmdFontBold";

// formposn key: str(usercd) + formname padded to the field's width, so that
// a seek matches the whole name and not a longer one that begins with it.
std::string formposnKey(const tablestore::Table& t, const Session& s, std::string_view formname) {
    const int width = fieldWidth(t, "formname", static_cast<int>(formname.size()));
    return tablestore::str(s.vars.numberOr("puusercd").rescaled(0).toInt()) +
           padTo(formname, width);
}

// `v` * num / den rounded half away from zero (pixel sizes are positive).
int scaled(int v, std::int64_t num, std::int64_t den) {
    // The product is taken in 64 bits, and doubling it lets `den` stand for one half: 400 at
    // 1024/765 gives (819200 + 765) / 1530 = 535.
    const std::int64_t p = static_cast<std::int64_t>(v) * num;
    return static_cast<int>((2 * p + (p >= 0 ? den : -den)) / (2 * den));
}

QRect rectOf(QWidget* w) {
    if (auto* f = qobject_cast<Form*>(w))
        return f->formRect();
    return w->geometry();
}

// Compares the exact class, not the ancestry: QLabel and other controls derive from QFrame, so a
// cast would take them for containers and leave their fonts unchanged.
bool isOtherContainer(const QWidget* w) {
    const QMetaObject* m = w->metaObject();
    return m == &QWidget::staticMetaObject || m == &QFrame::staticMetaObject;
}

// Containers carry no font of their own: what they hold keeps its font
// unless a walk reaches it. A font set on a Qt container would reach every
// child through font inheritance, so the walks never set one there. A page
// of a page frame is such a container; its caption is on the tab bar.
bool hasOwnFont(const QWidget* w) {
    return !isOtherContainer(w) && !qobject_cast<const OptionGroup*>(w) &&
           !qobject_cast<const CommandGroup*>(w) && !qobject_cast<const QTabWidget*>(w);
}

// The buttons of an option group or a command group; false for any other
// control.
bool groupButtons(QWidget* w, std::vector<QWidget*>* buttons) {
    if (auto* og = qobject_cast<OptionGroup*>(w)) {
        buttons->assign(og->buttons().begin(), og->buttons().end());
        return true;
    }
    if (auto* cg = qobject_cast<CommandGroup*>(w)) {
        buttons->assign(cg->buttons().begin(), cg->buttons().end());
        return true;
    }
    return false;
}

// Starts from the control's present font, so attributes not set here survive. A Courier New
// control keeps its family but still takes size and boldness when `sizeToo` is set.
void applyFont(QWidget* w, const FontSettings& font, bool sizeToo) {
    QFont f = w->font();
    if (sizeToo) {
        f.setPointSize(font.size);
        f.setBold(font.bold);
    }
    if (!font.name.empty() && !f.family().startsWith(QLatin1String("Courier New")))
        f.setFamily(qs(font.name));
    w->setFont(f);
    if (auto* combo = qobject_cast<QComboBox*>(w)) {
        // The drop-down list takes the new font only when redrawn.
        if (combo->view())
            combo->view()->setFont(f);
        combo->update();
    }
}

QString resizeHead() {
    return QStringLiteral("Windows in Cofferly are resizable and can be repositioned\n\n"
                          "To reposition: Click the title bar and drag\n\n"
                          "To resize: Click in the bottom right corner and drag\n\n");
}

} // namespace

FontSettings FontSettings::fromSession(const Session& session) {
    FontSettings f;
    f.name = trim(session.vars.textOr("puuserfont"));
    f.size = static_cast<int>(session.vars.numberOr("pufontsize").rescaled(0).toInt());
    f.bold = session.vars.logicalOr("pufontbold", false);
    return f;
}

// A form in an MDI area is measured against the top-level window around that area. Otherwise the
// primary screen's available area counts, and the reference size only when there is no screen.
QRect mainWindowRect(const Form& form) {
    if (auto* sub = qobject_cast<const QMdiSubWindow*>(form.frame()))
        if (QMdiArea* area = sub->mdiArea())
            return area->window()->geometry();
    if (QScreen* screen = QGuiApplication::primaryScreen())
        return screen->availableGeometry();
    return QRect(0, 0, kReferenceWidth, kReferenceHeight);
}

int titleBarHeight(const Form& form) {
    return form.style()->pixelMetric(QStyle::PM_TitleBarHeight);
}

std::string resizeMessage(std::string_view formname) {
    QString m = resizeHead();
    if (upper(formname) == "BS498S01") {
        m += QStringLiteral("Dont show this message again?\n"
                            "UN-CHECK the checkbox on this screen which says: -"
                            "Show Screen Resize messages");
    } else {
        m += QStringLiteral("More information:\n"
                            "This dialog box appears when you start a NEW program and is not\n"
                            "shown again for that program\n"
                            "The new window size and position will be saved\n"
                            "YOUR preferences will be restored next time you open a window\n\n"
                            "Dont show this message again?\n"
                            "You can set this message OFF in User Preferences");
    }
    return ss(m);
}

void resizform(Form& oform, std::string_view formname, std::string_view initorclose) {
    Session& s = oform.session();
    if (initorclose == "I") {
        const QRect mw = mainWindowRect(oform);
        const int maxW = mw.width();
        const int maxH = mw.height() - titleBarHeight(oform);
        TableUse fp(s, "formposn", "UCDxFNM");
        if (seekKey(*fp, formposnKey(*fp, s, formname))) {
            // Only the size is capped: a saved width of 1200 in a main window 1000 wide comes back
            // as 1000. Left and top are used as stored.
            const int w = std::min(static_cast<int>(fp->number("w").rescaled(0).toInt()), maxW);
            const int h = std::min(static_cast<int>(fp->number("h").rescaled(0).toInt()), maxH);
            oform.setFormRect(QRect(static_cast<int>(fp->number("l").rescaled(0).toInt()),
                                    static_cast<int>(fp->number("t").rescaled(0).toInt()), w, h));
            s.vars.set("usepredict", fp->logical("usepredict"));
            s.vars.set("pshowballoons", fp->logical("balloons"));
            return;
        }
        // No row yet: both switches start on and the form keeps the place it already has.
        s.vars.set("pshowballoons", true);
        s.vars.set("usepredict", true);
        const std::string name = upper(trim(formname));
        // The length test must come first: for a name under three characters `size() - 3` wraps,
        // and compare would throw.
        const bool mainScreen = name.size() >= 3 && name.compare(name.size() - 3, 3, "S01") == 0;
        if (s.vars.logicalOr("punagger", false) &&
            s.vars.numberOr("punagcount").rescaled(0).toInt() < 1 && mainScreen) {
            // The count is raised before the box opens, so a main screen starting while it is up
            // already finds 1 and shows no second one.
            s.vars.set("punagcount", Value(s.vars.numberOr("punagcount").rescaled(0).toInt() + 1));
            s.dialogs().messageBox(resizeMessage(formname), platform::style::kInformation,
                                   "Information");
        }
        return;
    }

    QRect r = oform.formRect();
    const int top = std::max(0, r.top());
    const int left = std::max(0, r.left());
    TableUse fp(s, "formposn", "UCDxFNM");
    const bool balloons = s.vars.logicalOr("pshowballoons", true);
    const bool usepredict = s.vars.logicalOr("usepredict", true);
    // The seek positions the row that the replace calls write to, and its font columns are left
    // alone. Without a match a row is added, so the next "I" call finds it and no longer reaches
    // the message.
    if (seekKey(*fp, formposnKey(*fp, s, formname))) {
        fp->replace("t", Decimal::fromInt(top));
        fp->replace("l", Decimal::fromInt(left));
        fp->replace("w", Decimal::fromInt(r.width()));
        fp->replace("h", Decimal::fromInt(r.height()));
        fp->replace("balloons", balloons);
        fp->replace("usepredict", usepredict);
    } else {
        fp->appendFrom(
            {{"usercd", Decimal::fromInt(s.vars.numberOr("puusercd").rescaled(0).toInt())},
             {"formname", std::string(formname)},
             {"t", Decimal::fromInt(top)},
             {"l", Decimal::fromInt(left)},
             {"w", Decimal::fromInt(r.width())},
             {"h", Decimal::fromInt(r.height())},
             {"balloons", balloons},
             {"usepredict", usepredict}});
    }
    // A table that was already open stays open after `fp` goes, so the write cannot rely on a
    // close.
    fp->flush();
}

void rescale(Form& parmform) {
    Session& s = parmform.session();
    if (!s.vars.logicalOr("puchgfont", false))
        return;
    FontSettings font = FontSettings::fromSession(s);
    {
        TableUse fp(s, "formposn", "UCDxFNM");
        // A row with a non-blank userfont replaces name, size and boldness together. Its size of 0
        // therefore leaves sizes alone even when pufontsize is set.
        if (seekKey(*fp, formposnKey(*fp, s, parmform.screenName())) &&
            !trim(fp->text("userfont")).empty()) {
            font.name = trim(fp->text("userfont"));
            font.size = static_cast<int>(fp->number("userfontsz").rescaled(0).toInt());
            font.bold = fp->logical("userfontbo");
        }
    }
    if (font.empty())
        return;
    // Direct children only: resizeme enters page frames and groups itself, and a recursive search
    // would also hand it the inner parts of controls.
    const auto controls = parmform.findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QWidget* c : controls)
        resizeme(c, font);
}

void resizeme(Session& session, QWidget* tocontrol) {
    resizeme(tocontrol, FontSettings::fromSession(session));
}

// Tests the cases in order: page frame, button group, plain container, ordinary control. The first
// two pass the font on to what they hold and set none on themselves.
void resizeme(QWidget* tocontrol, const FontSettings& font) {
    const QString name = tocontrol->objectName();
    // The empty test is needed because every text contains the empty string, so unnamed controls
    // would all be skipped.
    if (!name.isEmpty() && QLatin1String(kFontChooserNames).contains(name, Qt::CaseSensitive))
        return;
    if (auto* frame = qobject_cast<QTabWidget*>(tocontrol)) {
        resizeme2(frame->tabBar(), font);
        for (int i = 0; i < frame->count(); ++i) {
            QWidget* page = frame->widget(i);
            // Has no effect on a plain QWidget page; a page of another class takes the font
            // itself.
            resizeme2(page, font);
            const auto onPage = page->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
            for (QWidget* c : onPage)
                resizeme2(c, font);
        }
        return;
    }
    std::vector<QWidget*> buttons;
    if (groupButtons(tocontrol, &buttons)) {
        for (QWidget* b : buttons)
            resizeme2(b, font);
        // A nudge of the width makes the group lay its buttons out again.
        tocontrol->resize(tocontrol->width() + 1, tocontrol->height());
        tocontrol->resize(tocontrol->width() - 1, tocontrol->height());
        return;
    }
    if (isOtherContainer(tocontrol))
        return;
    // A heading label takes the new family but keeps its size and weight. Upper-casing lets
    // `lblFormHead1` match.
    const bool sizeToo = font.size != 0 && !name.toUpper().startsWith(QLatin1String("LBLFORMHEAD"));
    applyFont(tocontrol, font, sizeToo);
}

// Containers and groups are turned away here, so a group lying on a page is not entered.
void resizeme2(QWidget* to2control, const FontSettings& font) {
    if (!hasOwnFont(to2control))
        return;
    applyFont(to2control, font, font.size != 0);
}

// Multiplies the form's current size, so a second call would scale the scaled size again. Width
// alone decides whether to scale: at 1024 by 768 a 400 by 300 form becomes 535 by 476, while a
// scrwidth of 765 or less changes nothing. Unlike rescale, it does not consult puchgfont.
bool scaleForm(Form& form) {
    const Session& s = form.session();
    const std::int64_t sw = s.vars.numberOr("scrwidth").rescaled(0).toInt();
    const std::int64_t sh = s.vars.numberOr("scrheight").rescaled(0).toInt();
    if (sw <= kReferenceWidth)
        return false;
    QRect r = form.formRect();
    r.setWidth(scaled(r.width(), sw, kReferenceWidth));
    r.setHeight(scaled(r.height(), sh, kReferenceHeight));
    form.setFormRect(r);
    const FontSettings font = FontSettings::fromSession(s);
    const auto controls = form.findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QWidget* c : controls)
        resizeme(c, font);
    return true;
}

// Centres whether or not scaling took place. With scrwidth 1024, a form scaled to 535 wide gets
// left (1024 - 535) / 2 = 244.
void setCentre(Form& baform) {
    scaleForm(baform);
    const Session& s = baform.session();
    QRect r = baform.formRect();
    r.moveTo(static_cast<int>((s.vars.numberOr("scrwidth").rescaled(0).toInt() - r.width()) / 2),
             static_cast<int>((s.vars.numberOr("scrheight").rescaled(0).toInt() - r.height()) / 2));
    baform.setFormRect(r);
}

void setCentreofParent(QWidget* daform, Form& baform) {
    // Measured before scaling. The form must be smaller than the parent in both directions; an
    // equal width already sends it to the screen's centre. Each path scales once, here or inside
    // setCentre.
    const QSize design = baform.formRect().size();
    if (!daform) {
        setCentre(baform);
        return;
    }
    const QRect parent = rectOf(daform);
    if (design.width() < parent.width() && design.height() < parent.height()) {
        scaleForm(baform);
        QRect r = baform.formRect();
        // Relative to the parent: its own position is not added.
        r.moveTo((parent.width() - r.width()) / 2, (parent.height() - r.height()) / 2);
        baform.setFormRect(r);
        return;
    }
    setCentre(baform);
}

// Puts the form 5 pixels inside the parent's bottom right corner, with the parent's own position
// added: a parent at (100, 50) sized 800 by 600 puts a 300 by 200 form at (595, 445). Without a
// parent the form is scaled but not moved.
void setTOPandLEFT(QWidget* daform, Form& baform) {
    scaleForm(baform);
    if (!daform)
        return;
    const QRect parent = rectOf(daform);
    QRect r = baform.formRect();
    r.moveTo(parent.left() + (parent.width() - r.width()) - 5,
             parent.top() + (parent.height() - r.height()) - 5);
    baform.setFormRect(r);
}

// Moves the form towards the screen's bottom right corner, but only if it was scaled. Each
// coordinate is judged separately, and one that would be negative keeps its old value. At scrwidth
// 1024, a width of 535 gives left 484.
void setAbsTopandleft(Form& parmform) {
    if (!scaleForm(parmform))
        return;
    const Session& s = parmform.session();
    QRect r = parmform.formRect();
    const std::int64_t left = s.vars.numberOr("scrwidth").rescaled(0).toInt() - r.width() - 5;
    const std::int64_t top = s.vars.numberOr("scrheight").rescaled(0).toInt() - r.height() - 5;
    if (left >= 0)
        r.moveLeft(static_cast<int>(left));
    if (top >= 0)
        r.moveTop(static_cast<int>(top));
    parmform.setFormRect(r);
}

} // namespace cofferly::runtime
