/*
 * Shows one help text, looked up in `messages` under the `callcode` session variable that the
 * opener sets beforehand. init() loads both language versions into memory, then decides whether
 * the box may be edited and which buttons show; from there on showText() is the one place that
 * fills the box. The button actions do not rely on a record found earlier: change(), makeLink()
 * and saveLink() each open their tables through TableUse and seek the code again. They share
 * m_code, and change() also needs the m_pendingmsg that init() read.
 */
#include "runtime/help/BS000S01.h"

#include "foundation/TableDictionary.h"
#include "platform/Browser.h"
#include "platform/Dialogs.h"
#include "platform/Printer.h"
#include "runtime/Session.h"
#include "runtime/forms/Captions.h"
#include "runtime/forms/ClickLabel.h"
#include "runtime/forms/TableUse.h"
#include "runtime/help/Balloons.h"
#include "runtime/help/UserGuide.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTextBrowser>
#include <QUrl>

namespace cofferly::runtime {

namespace {

using platform::style::kInformation;
using platform::style::kQuestion;

// The code is padded to the width of `callcode`, so that a short code matches as a whole key and
// not as the start of a longer one. If the table has no such field, the code's own length serves
// as the width.
bool seekCode(tablestore::Table& t, std::string_view code) {
    return seekKey(t, padTo(code, fieldWidth(t, "callcode", static_cast<int>(code.size()))));
}

// The text as HTML with its web and mail addresses made live links.
QString linkified(const QString& text) {
    // Matching runs on the raw text and the pieces are escaped afterwards, so an ampersand in an
    // address is still a single character here. No alternative can match white space, which the
    // line-break step at the end relies on.
    static const QRegularExpression address(
        QStringLiteral(R"((https?://[^\s<>"]+|www\.[^\s<>"]+|[\w.+-]+@[\w-]+\.[\w.-]+))"));
    QString html;
    qsizetype last = 0;
    auto it = address.globalMatch(text);
    while (it.hasNext()) {
        const auto m = it.next();
        html += text.mid(last, m.capturedStart() - last).toHtmlEscaped();
        QString href = m.captured();
        if (href.startsWith(QLatin1String("www.")))
            href.prepend(QStringLiteral("http://"));
        else if (href.contains(u'@') && !href.contains(QLatin1String("://")))
            href.prepend(QStringLiteral("mailto:"));
        // Both values go in with one arg() call, which fills the places in a single pass. With two
        // chained calls, a %2 inside an address, as in %20, would be taken for a place to fill.
        html += QStringLiteral("<a href=\"%1\">%2</a>")
                    .arg(href.toHtmlEscaped(), m.captured().toHtmlEscaped());
        last = m.capturedEnd();
    }
    html += text.mid(last).toHtmlEscaped();
    // Line ends become break tags last, because escaping after this step would turn the tags into
    // visible text. An address cannot contain a line end, so no link is broken by a tag.
    html.replace(u'\n', QStringLiteral("<br>"));
    return html;
}

// The parent owns the button, so the pointers kept in members need no delete.
QPushButton* button(QWidget* parent, const char* name, const char* caption) {
    auto* b = new QPushButton(QString::fromUtf8(caption), parent);
    b->setObjectName(QString::fromUtf8(name));
    return b;
}

} // namespace

HelpMessageScreen::HelpMessageScreen(Session& session, QWidget* parent)
    : Form(session, kName, parent) {
    setMinMaxButtons(false);
    setWindowTitle(QStringLiteral("Help Message  -  BS000S01"));

    m_mesage = new QTextBrowser(this);
    m_mesage->setObjectName(QStringLiteral("Mesage"));
    // A click on a link only raises anchorClicked, which is connected below to the session's
    // browser. Otherwise the box would try to load the target itself, in place of the help text.
    m_mesage->setOpenLinks(false);
    m_close = button(this, "cmdClose", "Close");
    m_masterEdit = button(this, "masterEdit", "Change");
    m_print = button(this, "cmdPRINT", "Print");
    auto* ugLink = new ClickLabel(QStringLiteral("User Guide (Screenshots with examples)"), this);
    ugLink->setObjectName(QStringLiteral("UGlink"));
    ugLink->setStyleSheet(QStringLiteral("color: #1a4fa0; text-decoration: underline;"));
    // The member is a plain QLabel pointer, so the local ClickLabel pointer is still needed
    // further down to connect the clicked signal.
    m_ugLink = ugLink;
    m_ugRemUrl = new QLineEdit(this);
    m_ugRemUrl->setObjectName(QStringLiteral("UGremURL"));
    m_mkLink = button(this, "mkLink", "Make record");
    m_saveLink = button(this, "SaveLink", "Save link");
    m_close2 = button(this, "cmdClose2", "Close");
    auto* flag = new ClickLabel({}, this);
    flag->setObjectName(QStringLiteral("flag"));
    flag->setFixedSize(32, 22);
    m_flag = flag;

    auto* grid = new QGridLayout(this);
    grid->addWidget(m_flag, 0, 3, Qt::AlignRight);
    grid->addWidget(m_mesage, 1, 0, 1, 4);
    grid->addWidget(m_ugLink, 2, 0, 1, 2);
    grid->addWidget(m_print, 2, 2);
    grid->addWidget(m_close, 2, 3);
    grid->addWidget(m_masterEdit, 3, 3);
    grid->addWidget(m_ugRemUrl, 4, 0, 1, 2);
    // Both buttons occupy the same cell. init() shows at most one of them, depending on whether
    // the code has a user-guide record, and makeLink() swaps them.
    grid->addWidget(m_mkLink, 4, 2);
    grid->addWidget(m_saveLink, 4, 2);
    grid->addWidget(m_close2, 4, 3);
    resize(520, 340);

    connect(m_mesage, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) {
        entry("Mesage.Link", [this, url] { this->session().browser().open(ss(url.toString())); });
    });
    connect(m_close, &QPushButton::clicked, this, [this] { closeForm(); });
    connect(m_close2, &QPushButton::clicked, this, [this] { closeForm(); });
    connect(m_masterEdit, &QPushButton::clicked, this,
            [this] { entry("masterEdit.Click", [this] { change(); }); });
    connect(m_print, &QPushButton::clicked, this,
            [this] { entry("cmdPRINT.Click", [this] { print(); }); });
    connect(m_mkLink, &QPushButton::clicked, this,
            [this] { entry("mkLink.Click", [this] { makeLink(); }); });
    connect(m_saveLink, &QPushButton::clicked, this,
            [this] { entry("SaveLink.Click", [this] { saveLink(); }); });
    connect(ugLink, &ClickLabel::clicked, this,
            [this] { entry("UGlink.Click", [this] { openGuide(); }); });
    wireBalloon(*this, m_ugLink, "BLBS000S01", "BLL");
}

// Read from the session at each call and not remembered by the screen.
bool HelpMessageScreen::staff() const {
    return session().vars.logicalOr("wendleguy");
}

QString HelpMessageScreen::shownText() const {
    return m_mesage->toPlainText();
}

void HelpMessageScreen::load() {
    // A help screen opens over the screen that asked for it: the tables of
    // that screen stay open.
    setFormlogged(false);
    setOffdoing({});
}

void HelpMessageScreen::init() {
    Session& s = session();
    // Copied once, so that a later change of the session variable, for instance by another help
    // screen, does not alter which record the buttons act on.
    m_code = trim(s.vars.textOr("callcode"));
    if (staff())
        setWindowTitle(windowTitle() + QStringLiteral("    ") + qs(m_code));
    {
        TableUse language(s, "language", "altlangno");
        TableUse messages(s, "messages", "callcode");
        Decimal langno;
        // The language number comes from the first row in code order, not from the row of this
        // help code, which may not exist yet. Each of the two failures clears m_editable, and that
        // also stops a missing record from being created below.
        messages->goTop();
        if (messages->eof()) {
            m_editable = false;
            s.dialogs().messageBox("Messages file is empty. Cannot determine Language code",
                                   kQuestion, "ERROR");
        } else {
            langno = messages->number("altlangno");
            if (!language->seek(tablestore::FieldValue(langno))) {
                m_editable = false;
                s.dialogs().messageBox("Record not found in Language", kQuestion, "Warning");
            } else {
                m_pendingmsg = trim(language->text("pendingmsg"));
            }
        }
        if (seekCode(*messages, m_code)) {
            m_english = messages->text("mesage");
            m_other = messages->text("omesage");
        } else if (staff() && m_editable) {
            // m_editable is still true only when a language row was found, so langno holds a real
            // number here. The new row gets just its code and language number; the notice text is
            // held in memory and reaches the table only if change() stores it.
            messages->appendFrom({{"callcode", m_code}, {"altlangno", langno}});
            messages->flush();
            m_english = m_other = kNotFoundText;
        } else {
            m_english.clear();
            m_other.clear();
        }
    }
    // Without flag numbers the box shows a warning in place of the help text;
    // saving it would overwrite the text, so the box is read-only then.
    const bool showFlag = s.vars.logicalOr("pushowflag");
    // One zero is enough: with `pushowflag` on, oflag 3 and eflag 0 count as missing. With it off
    // the numbers do not matter.
    const bool flagsMissing =
        showFlag && (static_cast<int>(s.vars.numberOr("oflag").toInt()) == 0 ||
                     static_cast<int>(s.vars.numberOr("eflag").toInt()) == 0);
    const bool canEdit = staff() && m_editable && !flagsMissing;
    // Must come before the first showText() below, which chooses between rich and plain text by
    // this state.
    m_mesage->setReadOnly(!canEdit);
    m_mesage->setFocusPolicy(canEdit ? Qt::StrongFocus : Qt::ClickFocus);
    // Just one of these two is shown. Staff who are editing leave without storing through
    // m_close2, which is made visible for them below.
    m_close->setVisible(!canEdit);
    m_masterEdit->setVisible(canEdit);
    {
        TableUse uglinks(s, "uglinks", "callcode");
        // The link record is filed under ugCode(m_code), not under the help code itself. Whether
        // it exists decides if staff are offered to make a record or to save its address.
        const bool linked = seekCode(*uglinks, ugCode(m_code));
        m_ugLink->setVisible(linked);
        m_ugRemUrl->setVisible(staff());
        m_ugRemUrl->setText(linked ? qs(trim(uglinks->text("ugremurl"))) : QString());
        m_mkLink->setVisible(staff() && !linked);
        m_saveLink->setVisible(staff() && linked);
        m_close2->setVisible(staff());
    }
    restorePosition();
    setObjBalloon({});
    applyFonts();

    wireFlag(m_flag);
    // The order of the cases matters. Without flags the English text is shown even if `pa_altlang`
    // is set, and missing flag numbers win over the language choice. The `pa_altlang` case is the
    // one branch that calls no showText() itself and leaves the display to flagClick().
    if (!showFlag) {
        m_flag->hide();
        showText(m_english);
    } else if (flagsMissing) {
        m_flag->hide();
        showText(kNoFlagsText);
    } else if (s.vars.logicalOr("pa_altlang")) {
        m_flag->show();
        flagClick();
    } else {
        m_flag->show();
        showflag(*this, static_cast<int>(s.vars.numberOr("eflag").toInt()));
        showText(m_english);
    }
}

// The text comes from the copies that init() loaded, so typing that change() has not stored is
// replaced.
void HelpMessageScreen::languageSwitched() {
    showText(altlang() ? m_other : m_english);
}

// An editable box gets the raw text, because change() stores what toPlainText() returns and no
// link markup may get into it. Live links are therefore limited to the read-only box.
void HelpMessageScreen::showText(const std::string& text) {
    if (m_mesage->isReadOnly())
        m_mesage->setHtml(linkified(qs(text)));
    else
        m_mesage->setPlainText(qs(text));
}

void HelpMessageScreen::change() {
    Session& s = session();
    {
        TableUse messages(s, "messages", "callcode");
        if (!seekCode(*messages, m_code)) {
            s.dialogs().notice("ERROR- Record not found. Press a key");
        } else {
            const std::string text = ss(m_mesage->toPlainText());
            // altlang() decides which field takes the text in the box. A blank counterpart gets a
            // placeholder: storing English beside an empty `omesage` puts m_pendingmsg there, and
            // storing the other language beside an empty `mesage` puts in the fixed English
            // phrase. A counterpart that has text is left alone.
            if (!altlang()) {
                messages->replace("mesage", text);
                if (trim(messages->text("omesage")).empty())
                    messages->replace("omesage", m_pendingmsg);
            } else {
                messages->replace("omesage", text);
                if (trim(messages->text("mesage")).empty())
                    messages->replace("mesage", std::string("Translation pending"));
            }
            messages->flush();
        }
    }
    // Placed after the block, so that a table opened by this call is closed before the form is.
    // The form closes on both paths, also when the record was not found.
    closeForm();
}

void HelpMessageScreen::print() {
    Session& s = session();
    // The report's data: a one-row work table with the memo `mesage`.
    auto work = TableDictionary::standard().createCursor("printtop", {}, &s.tables.settings);
    // The row takes what the box shows now, including edits that are not stored yet.
    work->appendFrom({{"MESAGE", ss(m_mesage->toPlainText())}});
    work->goTop();
    platform::TextReport report;
    report.title = "bs000R01 - Help Message " + m_code;
    // split() keeps empty parts, so blank lines survive: "a", a blank line and "b" give three
    // report lines.
    const QStringList lines = qs(work->text("MESAGE")).split(u'\n');
    for (const QString& l : lines)
        report.lines.push_back(ss(l));
    s.printer().printWithPrompt(report);
}

void HelpMessageScreen::makeLink() {
    Session& s = session();
    TableUse messages(s, "messages", "callcode");
    // The help record has to exist, because its `descript` is copied into the link record.
    if (!seekCode(*messages, m_code)) {
        s.dialogs().messageBox("Not found in MESSAGES", kQuestion, "Warning");
        return;
    }
    const std::string descript = messages->text("descript");
    TableUse uglinks(s, "uglinks", "callcode");
    const std::string link = ugCode(m_code);
    // Looked up again and not taken from the button's state, since the record may have been added
    // after init() ran.
    if (seekCode(*uglinks, link)) {
        s.dialogs().messageBox("Already exists in UGLINKS", kQuestion, "Warning");
        return;
    }
    uglinks->appendFrom({{"callcode", link}, {"descript", descript}});
    uglinks->flush();
    // Brings the buttons to the state init() gives a linked code. The new record has no address
    // yet; saveLink() fills it in.
    m_mkLink->hide();
    m_saveLink->show();
}

void HelpMessageScreen::saveLink() {
    Session& s = session();
    TableUse messages(s, "messages", "callcode");
    if (!seekCode(*messages, m_code)) {
        s.dialogs().messageBox("Not found in MESSAGES", kQuestion, "Warning");
        return;
    }
    const std::string descript = trim(messages->text("descript"));
    TableUse uglinks(s, "uglinks", "callcode");
    if (!seekCode(*uglinks, ugCode(m_code))) {
        s.dialogs().messageBox("NOT FOUND in UGLINKS", kQuestion, "Warning");
        return;
    }
    const std::string address = trim(ss(m_ugRemUrl->text()));
    // The last of three checks; nothing is written until all have passed. An entry of blanks alone
    // counts as empty, since it was trimmed.
    if (address.empty()) {
        s.dialogs().messageBox("URL is required", kQuestion, "Warning");
        return;
    }
    uglinks->replace("ugremurl", address);
    uglinks->replace("uglocurl", address);
    std::string text = address + "  - Has been save to REMOTE and LOCAL in UGLINKS";
    // A description that is already there is kept. Only a blank one is filled, and the message
    // then says so.
    if (trim(uglinks->text("descript")).empty()) {
        uglinks->replace("descript", descript);
        text += "\nDescript: " + descript + " Also saved in UGlinks";
    }
    uglinks->flush();
    s.dialogs().messageBox(text, kInformation, "Info");
}

void HelpMessageScreen::openGuide() {
    burstBalloon(*this);
    Session& s = session();
    // Without a stored choice the on-line guide, "R", is opened.
    const std::string where = trim(s.vars.textOr("puuserguid", "R"));
    showUGpage(s, ugCode(m_code), where);
}

} // namespace cofferly::runtime
