/*
 * Switches the captions of a screen's controls between English and the other language; it also
 * records captions and shows flag pictures. getcaptions walks the form and sends captioned
 * controls through translate: "o" goes to readcaptions, which saves the current caption in
 * wfCaptions before replacing it from captions, and other codes go to resetcaptions, which puts
 * the saved caption back. Both find their row with captionKey, so the key parts must be built
 * alike in both directions. readcaptions, MKcaptions and getcaption expect the captions table to
 * be open already.
 */
#include "runtime/forms/Captions.h"

#include "foundation/TableDictionary.h"
#include "runtime/Session.h"
#include "runtime/forms/Form.h"
#include "runtime/forms/OptionGroup.h"
#include "runtime/forms/TableUse.h"
#include "tablestore/text/Text.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QPixmap>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabWidget>

namespace cofferly::runtime {

namespace {

const char* const kWork = "wfCaptions";

// Cutting from the left keeps the end of a long path, the part nearest the control; "pgf.page1"
// becomes "PGF.PAGE1" and 31 blanks.
std::string pathPart(std::string_view dadname) {
    QString p = QString::fromUtf8(dadname.data(), static_cast<qsizetype>(dadname.size())).toUpper();
    if (p.size() > kDadnameWidth)
        p = p.right(kDadnameWidth);
    return ss(p.leftJustified(kDadnameWidth, u' '));
}

std::string nameOf(const QWidget* w) {
    return ss(w->objectName());
}

// The page frame and index of a page, or null when `w` is not a page.
QTabWidget* pageFrameOf(const QWidget* w, int* index) {
    // QTabWidget keeps its pages in an inner QStackedWidget, so the frame is the page's
    // grandparent, not its parent.
    auto* stack = qobject_cast<QStackedWidget*>(w->parentWidget());
    if (!stack)
        return nullptr;
    auto* frame = qobject_cast<QTabWidget*>(stack->parentWidget());
    if (!frame)
        return nullptr;
    const int i = frame->indexOf(const_cast<QWidget*>(w));
    if (i < 0)
        return nullptr;
    if (index)
        *index = i;
    return frame;
}

// Translation of one control in the direction of `code`.
void translate(Session& s, const std::string& form, const std::string& dad, QWidget* c,
               std::string_view code) {
    if (code == "o" || code == "O")
        readcaptions(s, form, dad, c, code);
    else
        resetcaptions(s, form, dad, c, code);
}

bool hasCaption(const QWidget* c) {
    bool has = false;
    captionOf(c, &has);
    return has;
}

} // namespace

// Fixed widths of 8, 40 and 15 put each part at a set place, so a short form name cannot run into
// the path.
std::string captionKey(std::string_view formname, std::string_view dadname,
                       std::string_view labelname) {
    return padTo(upper(formname), kFormcdWidth) + pathPart(dadname) +
           padTo(upper(trim(labelname)), kLabelnameWidth);
}

QString captionOf(const QWidget* control, bool* has) {
    auto set = [has](bool v) {
        if (has)
            *has = v;
    };
    // The page test comes first because a page can be a widget of any class, and its caption is
    // the tab text, not its own.
    int index = -1;
    if (QTabWidget* frame = pageFrameOf(control, &index)) {
        set(true);
        return frame->tabText(index);
    }
    if (qobject_cast<const Form*>(control)) {
        set(true);
        return control->windowTitle();
    }
    if (auto* b = qobject_cast<const QAbstractButton*>(control)) {
        set(true);
        return b->text();
    }
    // The name is tested as well as the picture, so the flag label counts as captionless even
    // before showflag has given it a picture.
    if (auto* l = qobject_cast<const QLabel*>(control)) {
        // A picture (the flag, the shade) has no caption.
        const bool text = l->pixmap().isNull() &&
                          l->objectName().compare(QLatin1String("flag"), Qt::CaseInsensitive) != 0;
        set(text);
        return text ? l->text() : QString();
    }
    if (auto* g = qobject_cast<const QGroupBox*>(control)) {
        set(true);
        return g->title();
    }
    set(false);
    return {};
}

// Tests the classes in the same order as captionOf, so a caption goes back where it was read. On a
// picture label setText would drop the picture, so getcaptions leaves such labels out beforehand.
void setCaptionOf(QWidget* control, const QString& caption) {
    int index = -1;
    if (QTabWidget* frame = pageFrameOf(control, &index))
        frame->setTabText(index, caption);
    else if (qobject_cast<Form*>(control))
        control->setWindowTitle(caption);
    else if (auto* b = qobject_cast<QAbstractButton*>(control))
        b->setText(caption);
    else if (auto* l = qobject_cast<QLabel*>(control))
        l->setText(caption);
    else if (auto* g = qobject_cast<QGroupBox*>(control))
        g->setTitle(caption);
}

void ensureWfCaptions(Session& session) {
    // An open table is kept, since its rows hold captions that may already be replaced on screen.
    if (session.tables.isOpen(kWork))
        return;
    session.tables.add(
        TableDictionary::standard().createCursor(kWork, kWork, &session.tables.settings));
}

void getcaptions(Form& loform, std::string_view lolangcode) {
    Session& s = loform.session();
    // Opened before the walk because readcaptions fetches the table by name and does not open it.
    TableUse captions(s, "captions", "fcdxlna");
    ensureWfCaptions(s);
    const std::string form = loform.screenName();

    translate(s, form, "", &loform, lolangcode);
    const auto controls = loform.findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QWidget* c : controls) {
        if (auto* group = qobject_cast<OptionGroup*>(c)) {
            for (QRadioButton* b : group->buttons())
                translate(s, form, nameOf(group), b, lolangcode);
            continue;
        }
        if (hasCaption(c))
            translate(s, form, form, c, lolangcode);
        auto* frame = qobject_cast<QTabWidget*>(c);
        if (!frame)
            continue;
        for (int i = 0; i < frame->count(); ++i) {
            QWidget* page = frame->widget(i);
            const std::string pagePath = nameOf(frame) + "." + nameOf(page);
            translate(s, form, nameOf(frame), page, lolangcode);
            const auto onPage = page->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
            // A page frame lying on a page is not entered; its pages keep their captions.
            for (QWidget* pc : onPage) {
                if (auto* group = qobject_cast<OptionGroup*>(pc)) {
                    for (QRadioButton* b : group->buttons())
                        translate(s, form, pagePath + "." + nameOf(group), b, lolangcode);
                } else if (hasCaption(pc)) {
                    translate(s, form, pagePath, pc, lolangcode);
                }
            }
        }
    }
}

void readcaptions(Session& session, std::string_view formname, std::string_view dadname,
                  QWidget* tocontrol, std::string_view languagecd) {
    const std::string name = nameOf(tocontrol);
    const std::string key = captionKey(formname, dadname, name);
    ensureWfCaptions(session);
    tablestore::Table& work = session.tables.table(kWork);
    work.setOrder("fonaxlblna");
    // Saved only the first time. On a second pass the control may already show the other language,
    // and saving that would lose the English text.
    if (!seekKey(work, key)) {
        work.appendFrom({{"FONAME", padTo(upper(formname), kFormcdWidth)},
                         {"DADNAME", pathPart(dadname)},
                         {"LABELNAME", padTo(upper(trim(name)), kLabelnameWidth)},
                         {"OECAPTION", ss(captionOf(tocontrol))}});
    }
    const std::uint32_t workRow = work.recNo();

    tablestore::Table& captions = session.tables.table("captions");
    if (!seekKey(captions, key))
        return;
    work.go(workRow);
    // The flag is copied to the work row so that resetcaptions also leaves this control's caption
    // alone.
    if (captions.logical("canvary")) {
        work.replace("CANVARY", true);
        return;
    }
    if (languagecd == "o" || languagecd == "O") {
        // Leading blanks are kept for display; a translation of blanks only leaves the control as
        // it is, yet the row is still marked below.
        const std::string other = text::trimRight(captions.text("ocaption"));
        if (!trim(other).empty())
            setCaptionOf(tocontrol, qs(other));
    } else {
        setCaptionOf(tocontrol, qs(text::trimRight(captions.text("ecaption"))));
    }
    work.replace("GOTCAPTION", true);
    work.replace("CANVARY", false);
}

void resetcaptions(Session& session, std::string_view formname, std::string_view dadname,
                   QWidget* tocontrol, std::string_view) {
    ensureWfCaptions(session);
    tablestore::Table& work = session.tables.table(kWork);
    work.setOrder("fonaxlblna");
    // No work row means readcaptions has not saved this control, so there is nothing to undo.
    if (seekKey(work, captionKey(formname, dadname, nameOf(tocontrol))) && !work.logical("CANVARY"))
        setCaptionOf(tocontrol, qs(work.text("OECAPTION")));
}

void MKcaptions(Session& session, std::string_view formname, QWidget* tocontrol) {
    const std::string formcd = padTo(upper(formname), kFormcdWidth);
    const std::string label = padTo(upper(trim(nameOf(tocontrol))), kLabelnameWidth);
    const std::string english = ss(captionOf(tocontrol));
    // A blank caption is not recorded and does not overwrite a stored one.
    if (trim(english).empty())
        return;
    tablestore::Table& captions = session.tables.table("captions");
    tablestore::AccessSettings& settings = captions.settings();
    const bool hidden = settings.deletedHidden;
    // Deleted rows must be visible to the seek, so that one with this key is recalled below
    // instead of a second row being added.
    settings.deletedHidden = false;
    // The destructor puts the setting back on every way out, exceptions included.
    struct Restore {
        tablestore::AccessSettings& s;
        bool v;
        ~Restore() { s.deletedHidden = v; }
    } restore{settings, hidden};

    const Decimal langno = session.vars.numberOr("altlangno");
    if (seekKey(captions, formcd + label)) {
        if (captions.deleted())
            captions.recall();
        captions.replace("ecaption", english);
        // A translation already entered is kept; only a blank one is filled with the English text.
        if (trim(captions.text("ocaption")).empty())
            captions.replace("ocaption", english);
        captions.replace("altlangno", langno);
    } else {
        captions.appendFrom({{"formcd", formcd},
                             {"labelname", label},
                             {"ecaption", english},
                             {"ocaption", english},
                             {"altlangno", langno}});
    }
    captions.flush();
}

void showflag(Form& formname, int pflagno) {
    Session& s = formname.session();
    TableUse flags(s, "flags", "flagno");
    if (!flags->seek(tablestore::FieldValue(Decimal::fromInt(pflagno))))
        return;
    const tablestore::FieldValue v = flags->value("flagstrpic");
    const auto* bytes = std::get_if<std::string>(&v);
    if (!bytes || bytes->empty())
        return;
    QPixmap pm;
    if (!pm.loadFromData(reinterpret_cast<const uchar*>(bytes->data()),
                         static_cast<uint>(bytes->size())))
        return;
    auto* flag = qobject_cast<QLabel*>(formname.control("flag"));
    if (!flag)
        return;
    // A label without an area takes the picture's own size. Otherwise the proportions are kept:
    // 100 by 50 in a 40 by 40 label gives 40 by 20.
    const QSize box = flag->size().isEmpty() ? pm.size() : flag->size();
    flag->setPixmap(pm.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

std::string getcaption(Session& session, std::string_view formxlabl, std::string_view languagecd) {
    tablestore::Table& captions = session.tables.table("captions");
    session.tables.select("captions");
    if (!seekKey(captions, formxlabl))
        return session.vars.text("initchar");
    const std::string english = text::trimRight(captions.text("ecaption"));
    if (languagecd == "o" || languagecd == "O") {
        const std::string other = text::trimRight(captions.text("ocaption"));
        // A blank translation falls back on English instead of showing nothing.
        return trim(other).empty() ? english : other;
    }
    return english;
}

} // namespace cofferly::runtime
