#include "runtime/forms/FormHelpers.h"

#include "runtime/forms/TableUse.h"
#include "tablestore/Failure.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QTimer>
#include <QVariant>
#include <QWidget>

namespace cofferly::runtime {

namespace {

// The example panel's layout, in pixels: the label sits inside the shape,
// kLabelLeft right of its left edge and kLabelTop below its top; the text
// box lines up with the label and starts kBoxGap under the label's bottom.
constexpr int kLabelLeft = 4;
constexpr int kLabelTop = 2;
constexpr int kBoxGap = 2;

void setBoxText(QWidget* box, const QString& text) {
    if (auto* line = qobject_cast<QLineEdit*>(box))
        line->setText(text);
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(box))
        plain->setPlainText(text);
    else if (auto* rich = qobject_cast<QTextEdit*>(box))
        rich->setPlainText(text);
    else if (auto* label = qobject_cast<QLabel*>(box))
        label->setText(text);
}

// The start-up folder's message table under a handle of its own (closed when
// the handle goes), found without regard to case as other programs write
// the files. Failure 1 when there is none.
std::unique_ptr<tablestore::Table> openMessages(Session& session) {
    return openPrivate(session, startupFolder(session), "messages");
}

} // namespace

void ENTR421S03(QObject* parmform) {
    auto* timer = parmform ? parmform->findChild<QTimer*>("timer1") : nullptr;
    if (!timer)
        throw Failure(err::kUnknownMember, "Unknown member TIMER1.", "ENTR421S03");
    parmform->setProperty("timercode", QStringLiteral("ENTERbutton"));
    timer->setInterval(kEnterDelayMs);
    timer->start();
}

bool showExamps(Session& session, bool torf, int t, int l, const std::string& parmcallcd) {
    QObject* form = session.vars.has("objthisform") &&
                            session.vars.get("objthisform").kind() == Value::Kind::Object
                        ? session.vars.get("objthisform").object()
                        : nullptr;
    auto child = [&](const char* name) {
        return form ? form->findChild<QWidget*>(QString::fromLatin1(name)) : nullptr;
    };
    QWidget* shape = child("shapemsg");
    QWidget* label = child("lblmsg");
    QWidget* box = child("mesage");

    bool showing = false;
    std::string text;
    if (torf) {
        auto messages = openMessages(session);
        messages->setOrder("callcode");
        const int width = fieldWidth(*messages, "callcode", static_cast<int>(parmcallcd.size()));
        showing = seekKey(*messages, padTo(parmcallcd, width));
        if (showing)
            text = messages->trimmed("mesage");
    }
    for (QWidget* w : {shape, label, box}) {
        if (w && !showing)
            w->hide();
    }
    if (!showing)
        return false;

    if (shape)
        shape->move(l, t);
    if (label)
        label->move(l + kLabelLeft, t + kLabelTop);
    if (box) {
        setBoxText(box, QString::fromStdString(text));
        const int labelBottom = label ? label->y() + label->height() : t + kLabelTop;
        box->move(l + kLabelLeft, labelBottom + kBoxGap);
    }
    for (QWidget* w : {shape, label, box}) {
        if (w) {
            w->show();
            w->raise();
        }
    }
    return true;
}

} // namespace cofferly::runtime
