/*
 * Finds widgets and the timer by object name inside a form, and fills session variables from table
 * structures. For the example panel, one message lookup decides whether it shows; its three parts
 * are then either all hidden or filled, placed and raised together. Panel widgets that a form
 * lacks are passed over, while a missing timer is a failure.
 */
#include "FormHelpers.h"

#include "runtime/forms/TableUse.h"
#include "tablestore/text/Text.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QTimer>
#include <QVariant>
#include <QWidget>

namespace cofferly::finance {

using tablestore::FieldType;
using tablestore::FieldValue;
using tablestore::Table;

namespace {

// Tries each supported widget class in turn; a widget of another class is left unchanged.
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

// Keeps the field's shape: a character field of width 10 gives ten blanks, and a numeric field
// with two decimals gives a zero carrying two decimals.
Value blankOf(const tablestore::FieldDef& f) {
    switch (f.type) {
    case FieldType::Character:
    case FieldType::Varchar:
        return Value(std::string(static_cast<std::size_t>(f.width), ' '));
    case FieldType::Memo:
    case FieldType::General:
    case FieldType::Blob:
    case FieldType::Varbinary:
        return Value(std::string());
    case FieldType::Numeric:
    case FieldType::Float:
    case FieldType::Integer:
    case FieldType::Currency:
    case FieldType::Double:
        return Value(Decimal(0, f.decimals));
    case FieldType::Date:
        return Value(Date());
    case FieldType::DateTime:
        return Value(DateTime());
    case FieldType::Logical:
        return Value(false);
    }
    return Value();
}

} // namespace

void ENTR421S03(QObject* parmform) {
    auto* timer = parmform ? parmform->findChild<QTimer*>("timer1") : nullptr;
    if (!timer)
        throw Failure(err::kUnknownMember, "Unknown member TIMER1.", "ENTR421S03");
    // Set before the timer starts, so that it is in place when the timer fires. Starting a running
    // timer restarts it, so a second call within 100 ms postpones the action.
    parmform->setProperty("timercode", QStringLiteral("ENTERbutton"));
    timer->setInterval(kEnterDelayMs);
    timer->start();
}

bool showExamps(Session& session, bool torf, int t, int l, const std::string& parmcallcd) {
    // Without a form object the three widgets below are null, yet the message is still sought and
    // the return value still tells whether it was found.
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
        auto messages = runtime::openPrivate(session, runtime::startupFolder(session), "messages");
        messages->setOrder("callcode");
        showing =
            messages->seek(FieldValue(runtime::padToField(*messages, "callcode", parmcallcd)));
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
        label->move(l + 4, t + 2);
    if (box) {
        setBoxText(box, QString::fromStdString(text));
        // With t = 100 and a label 20 high, the label sits at 102, its bottom is 122 and the box
        // goes to 124; without a label the box goes to 104.
        const int labelBottom = label ? label->y() + label->height() : t + 2;
        box->move(l + 4, labelBottom + 2);
    }
    // Raised in list order, so the shape ends up beneath the label and the box.
    for (QWidget* w : {shape, label, box}) {
        if (w) {
            w->show();
            w->raise();
        }
    }
    return true;
}

void setpubvars(Session& session) {
    Variables& vars = session.vars;
    vars.set("chgs", Value(false));
    for (const auto& f : session.tables.table("trans").fields()) {
        // Compared in upper case, so the field is left out however the table spells its name.
        if (text::upperAscii(f.name) != "LODGNO")
            vars.set(f.name, blankOf(f));
    }
    for (const auto& f : session.tables.table("expelts").fields())
        vars.set(f.name, blankOf(f));
}

} // namespace cofferly::finance
