/*
 * Shows a message with the support address and lets the user do nothing but leave. The constructor
 * lays out the controls, init() turns the plain message into HTML, and exitProgram() sets the flag
 * without which closeEvent() refuses to close.
 */
#include "launcher/FailureScreen.h"

#include "runtime/Session.h"
#include "runtime/modules/MenuHost.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

#ifndef COFFERLY_MAKER_NAME
// Stands in only when the build does not define the name itself; the address below works the same
// way.
#define COFFERLY_MAKER_NAME "Wendleworks"
#endif
#ifndef COFFERLY_SUPPORT_EMAIL
#define COFFERLY_SUPPORT_EMAIL "support@wendleworks.invalid"
#endif

namespace cofferly::launcher {

SupportContact SupportContact::fromBuild() {
    return {COFFERLY_MAKER_NAME, COFFERLY_SUPPORT_EMAIL};
}

// Returns plain text with line feeds. Markup is added in init(), so nothing here needs escaping.
std::string FailureScreen::messageText(const SupportContact& c) {
    return "Data files cannot be located. Please do not run any programs\n\nPlease report this "
           "problem to " +
           c.maker + " on this email address:\n" + c.email +
           "\n\nWe will reply urgently to your message";
}

FailureScreen::FailureScreen(Session& session, double osVersion, SupportContact contact,
                             QWidget* parent)
    : Form(session, "MUSCREEN", parent), m_osVersion(osVersion), m_contact(std::move(contact)) {
    // Without a frame there is no title bar and so no close button.
    setWindowFlags(Qt::FramelessWindowHint);
    auto* layout = new QVBoxLayout(this);
    auto* heading = new QLabel("ERROR: Data files cannot be located", this);
    heading->setObjectName("Label8");
    QFont f = heading->font();
    f.setPointSize(f.pointSize() + 6);
    f.setBold(true);
    heading->setFont(f);
    heading->setStyleSheet("color: #b00000;");
    layout->addWidget(heading);
    auto* read = new QLabel("Please read this", this);
    read->setObjectName("Label1");
    layout->addWidget(read);
    m_mesage = new QTextBrowser(this);
    m_mesage->setObjectName("mesage");
    // Hands a click on the mail link to the system instead of letting the browser widget try to
    // load it as a page.
    m_mesage->setOpenExternalLinks(true);
    layout->addWidget(m_mesage, 1);
    m_quit = new QPushButton("Exit", this);
    m_quit->setObjectName("cmdQuit");
    layout->addWidget(m_quit, 0, Qt::AlignRight);
    connect(m_quit, &QPushButton::clicked, this,
            [this] { entry("cmdQuit.Click", [&] { exitProgram(); }); });
}

void FailureScreen::load() {
    Form::load(); // every open table closed
}

void FailureScreen::init() {
    // The text is the same for every system version. The address is a live
    // link; the rest is plain text.
    const QString text = QString::fromStdString(messageText(m_contact));
    const QString email = QString::fromStdString(m_contact.email);
    // Escaping comes before any tag is added; done later it would turn the link and the breaks
    // into visible text. That is also why the address is searched for in its escaped form.
    QString html = text.toHtmlEscaped();
    html.replace(email.toHtmlEscaped(), "<a href=\"mailto:" + email.toHtmlEscaped() + "\">" +
                                            email.toHtmlEscaped() + "</a>");
    // HTML treats a line feed as a mere space, so each needs a real break.
    html.replace("\n", "<br>");
    m_mesage->setHtml(html);
    applyFonts();
}

void FailureScreen::exitProgram() {
    // Must be set before close(), or closeEvent() would turn that call down too.
    m_exiting = true;
    Session& s = session();
    // Removed before quit(), so that the shutdown procedure does not run on data that could not be
    // opened.
    s.menus().removeShutdownHook();
    close();
    s.menus().quit();
}

void FailureScreen::closeEvent(QCloseEvent* e) {
    // Only Exit closes this screen; no geometry is recorded.
    if (!m_exiting) {
        // Ignoring the event keeps the window open when the close comes from the keyboard or the
        // window system.
        e->ignore();
        return;
    }
    e->accept();
}

} // namespace cofferly::launcher
