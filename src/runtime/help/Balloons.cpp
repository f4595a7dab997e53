/*
 * Puts help texts from `messages` on the display, as balloons beside a control or in message
 * boxes, in the language that `pa_altlang` selects. wireBalloon() attaches a watcher to a control:
 * the pointer entering it leads to showHelpballoon(), and leaving or pressing it leads to
 * burstBalloon(). The balloon is kept by the form, so these functions hold no state of their own
 * between calls.
 */
#include "runtime/help/Balloons.h"

#include "platform/Dialogs.h"
#include "runtime/Session.h"
#include "runtime/forms/Form.h"
#include "runtime/forms/HelpBalloon.h"
#include "runtime/forms/TableUse.h"

#include <QCheckBox>
#include <QEvent>
#include <QScreen>

namespace cofferly::runtime {

namespace {

bool preferOther(const Session& s) {
    return s.vars.logicalOr("pa_altlang");
}

// Seeks `code` as the whole key (padded to the field's width), so that a
// code never finds a longer one that begins with it.
bool seekCode(tablestore::Table& t, std::string_view code) {
    return seekKey(t, padTo(code, fieldWidth(t, "callcode", static_cast<int>(code.size()))));
}

class BalloonWire : public QObject {
public:
    // The control is made the parent, so the watcher is deleted together with it. The form is held
    // by reference and must live as long as the control can still send events.
    BalloonWire(Form& form, QWidget* control, std::string helpid, std::string placement)
        : QObject(control), m_form(form), m_control(control), m_helpid(std::move(helpid)),
          m_placement(std::move(placement)) {
        control->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (watched != m_control)
            return false;
        switch (e->type()) {
        case QEvent::Enter:
            // balloonsOn() is asked at each entry, so switching balloons on or off takes effect
            // without wiring the control again.
            m_form.entry("MouseEnter", [this] {
                showHelpballoon(m_form, m_control, m_helpid, m_form.balloonsOn(), m_placement);
            });
            break;
        case QEvent::Leave:
        case QEvent::MouseButtonPress:
            m_form.entry("MouseLeave", [this] { burstBalloon(m_form); });
            break;
        default:
            break;
        }
        // The event is passed on in every case, so the control still handles the press that burst
        // the balloon.
        return false;
    }

private:
    Form& m_form;
    QWidget* m_control;
    std::string m_helpid;
    std::string m_placement;
};

} // namespace

void showHelpballoon(Form& parmform, QWidget* locontrol, std::string_view helpid,
                     bool locheckballoons, std::string_view crotflip) {
    if (!locheckballoons) {
        parmform.setObjBalloon({});
        return;
    }
    Session& s = parmform.session();
    std::string text = kBalloonNotFound;
    {
        TableUse messages(s, "messages", "callcode");
        if (seekCode(*messages, helpid))
            text = messages->text(preferOther(s) ? "omesage" : "mesage");
    }
    if (parmform.balloon())
        return; // one balloon at a time
    HelpBalloon* b = parmform.addBalloon();
    // Inside the screen that shows it, and inside the part of the screen
    // that lies on the display.
    QRect bounds = parmform.rect();
    // The display's area is moved into the form's coordinates. With a 1920 x 1080 display at 0,0
    // and a 520 x 340 form at 1700,100, it starts at -1700,-100 and leaves 220 x 340 of the form
    // as bounds. A form wholly outside the display keeps its full rectangle.
    if (const QScreen* display = parmform.screen()) {
        const QRect shown(parmform.mapFromGlobal(display->availableGeometry().topLeft()),
                          display->availableGeometry().size());
        if (bounds.intersects(shown))
            bounds = bounds.intersected(shown);
    }
    // geometry() is relative to the control's parent while `bounds` is relative to the form, so
    // the control should be a direct child of the form.
    b->place(BalloonPlacement::fitted(crotflip, locontrol->geometry(), b->size(), bounds));
    b->setText(qs(trim(text)));
    b->raise();
    b->show();
}

void burstBalloon(Form& parmform) {
    if (!parmform.objBalloon().empty() || parmform.balloon())
        parmform.removeBalloon();
    parmform.setObjBalloon({});
}

void getBalloonStatus(Form& oform, std::string_view formname) {
    oform.setProperty("showBalloons", false);
    oform.setObjBalloon({});
    QCheckBox* box = oform.balloonCheck();
    if (box)
        box->setChecked(false);
    TableUse balloons(oform.session(), "balloons", "formname");
    const int width = fieldWidth(*balloons, "formname", static_cast<int>(formname.size()));
    // The tick needs both a row for this form and its `showthem` set; a form without a row keeps
    // balloons off.
    if (seekKey(*balloons, padTo(formname, width)) && balloons->logical("showthem") && box)
        box->setChecked(true);
}

std::string GetMesage(Session& session, std::string_view gcallcode) {
    TableUse messages(session, "messages", "callcode");
    // The fallback covers a missing record only. An empty translation is returned as it is, unlike
    // in showmesage().
    if (!seekCode(*messages, gcallcode))
        return kMessageNotFound;
    return messages->text(preferOther(session) ? "omesage" : "mesage");
}

int showmesage(Session& session, std::string_view hmsg, std::string_view dmsg,
               std::string_view hcallcode, std::string_view dcallcode, int timdelay) {
    std::string title(hmsg);
    std::string text(dmsg);
    if (preferOther(session)) {
        TableUse messages(session, "messages", "callcode");
        // Title and text are looked up separately, so one may be translated while the other keeps
        // the wording passed in. A missing record or a blank translation leaves the caller's text.
        if (seekCode(*messages, hcallcode) && !trim(messages->text("omesage")).empty())
            title = messages->text("omesage");
        if (seekCode(*messages, dcallcode) && !trim(messages->text("omesage")).empty())
            text = messages->text("omesage");
    }
    // A negative delay is passed on as 0: -5 becomes 0, while 10 stays 10.
    return session.dialogs().messageBox(text, platform::style::kQuestion, title,
                                        timdelay > 0 ? timdelay : 0);
}

void wireBalloon(Form& form, QWidget* control, std::string helpid, std::string placement) {
    new BalloonWire(form, control, std::move(helpid), std::move(placement));
}

} // namespace cofferly::runtime
