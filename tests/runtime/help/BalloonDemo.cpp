// A demo of the screen services for a look by eye: the same small screen
// twice in the main window's MDI area, one in English and one switched to
// the other language by its flag, each with a help balloon up. Its tables
// live in a temporary folder. Runs until closed (or for `--seconds N`).

#include "foundation/TableDictionary.h"
#include "runtime/forms/Captions.h"
#include "runtime/forms/ClickLabel.h"
#include "runtime/forms/Form.h"
#include "runtime/forms/OptionGroup.h"
#include "runtime/help/BS000S01.h"
#include "runtime/help/BS100S04.h"
#include "runtime/help/Balloons.h"
#include "support/TestSession.h"

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

using namespace cofferly;
using namespace cofferly::runtime;

namespace {

using Row = std::vector<std::pair<std::string, tablestore::FieldValue>>;

// A flag picture: a field with a cross, or three bands.
std::string flagPng(bool cross) {
    // A QImage made this way starts with undefined pixels, so both branches must paint the full 48
    // by 32 area. The cross starts with a fill, and the bands cover the height by 11 + 10 + 11 =
    // 32 rows.
    QImage img(48, 32, QImage::Format_RGB32);
    QPainter p(&img);
    if (cross) {
        img.fill(QColor(200, 16, 46));
        p.fillRect(14, 0, 6, 32, Qt::white);
        p.fillRect(0, 13, 48, 6, Qt::white);
    } else {
        p.fillRect(0, 0, 48, 11, QColor(1, 33, 105));
        p.fillRect(0, 11, 48, 10, Qt::white);
        p.fillRect(0, 21, 48, 11, QColor(200, 16, 46));
    }
    // The painter has to let go of the image before it is saved.
    p.end();
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    // The conversion goes by length, so the zero bytes inside a PNG survive in the string.
    return bytes.toStdString();
}

// Creates the table even when rows is empty, which leaves a valid table with no records. The
// handle is gone on return, before the session comes to use the table.
void fill(const std::string& folder, const char* name, const std::vector<Row>& rows) {
    auto t = TableDictionary::standard().createTable(folder, name);
    for (const Row& r : rows)
        t->appendFrom(r);
    t->flush();
}

Row caption(const char* dad, const char* label, const char* english, const char* other) {
    return {{"formcd", std::string("XH900S01")}, {"dadname", std::string(dad)},
            {"labelname", std::string(label)},   {"ecaption", std::string(english)},
            {"ocaption", std::string(other)},    {"altlangno", Decimal::fromInt(2)}};
}

// The object names given here tie the controls to the captions rows written in main, where the
// same names stand in capitals. Renaming a control or moving it to another container means
// changing its row as well.
class DemoScreen : public Form {
public:
    explicit DemoScreen(Session& s) : Form(s, "XH900S01") {
        setWindowTitle(QStringLiteral("Accounts overview"));
        auto* layout = new QVBoxLayout(this);
        auto* flag = new ClickLabel({}, this);
        flag->setObjectName(QStringLiteral("flag"));
        flag->setFixedSize(36, 24);
        auto* head = new QLabel(QStringLiteral("Your accounts"), this);
        head->setObjectName(QStringLiteral("lblFormHead1"));
        QFont f = head->font();
        f.setPointSize(f.pointSize() + 4);
        f.setBold(true);
        head->setFont(f);
        auto* pages = new QTabWidget(this);
        pages->setObjectName(QStringLiteral("PF1"));
        // The page is made without a parent, since addTab hands it to the tab widget later.
        auto* page = new QWidget;
        page->setObjectName(QStringLiteral("P1"));
        auto* pageLayout = new QVBoxLayout(page);
        auto* balance = new QLabel(QStringLiteral("Balance today"), page);
        balance->setObjectName(QStringLiteral("lblBalance"));
        pageLayout->addWidget(balance);
        auto* og = new OptionGroup(page);
        og->setObjectName(QStringLiteral("OG1"));
        // The button name, not its text, is what the captions row OPTION1 refers to.
        og->addButton(QStringLiteral("Option1"), QStringLiteral("Four-day forecast"));
        og->addButton(QStringLiteral("Option2"), QStringLiteral("Potential problems"));
        og->setValue(1);
        pageLayout->addWidget(og);
        pages->addTab(page, QStringLiteral("Details"));
        auto* add = new QPushButton(QStringLiteral("Add Transactions"), this);
        add->setObjectName(QStringLiteral("cmdAddTrans"));
        auto* box = new QCheckBox(QStringLiteral("Show Help Balloons"), this);
        // The balloon code looks for the on/off box under this name.
        box->setObjectName(QStringLiteral("chkBalloons"));
        layout->addWidget(flag, 0, Qt::AlignRight);
        layout->addWidget(head);
        layout->addWidget(pages);
        layout->addWidget(add, 0, Qt::AlignLeft);
        layout->addStretch();
        layout->addWidget(box);
        m_add = add;
    }
    QWidget* addButton() const { return m_add; }

private:
    // Points to a child widget that the form owns; kept so that main can hang a balloon on it.
    QWidget* m_add;
};

} // namespace

// Fills the tables and session variables before a screen is made, since the screens work from
// them. Then it shows either the two help screens or the pair of demo screens. In both cases the
// balloons go up from a timer once the event loop runs.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    int seconds = 0;
    bool helpScreens = false; // --help-screens: the help and options screens instead
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLatin1(argv[i]);
        // A --seconds with nothing after it is ignored. Text that is not a number gives 0, which
        // means run until closed.
        if (arg == QLatin1String("--seconds") && i + 1 < argc)
            seconds = QString::fromLatin1(argv[i + 1]).toInt();
        helpScreens = helpScreens || arg == QLatin1String("--help-screens");
    }

    // Declared before the main window, so the demo screens inside that window are destroyed while
    // their session still exists.
    testing::TestSession t;
    const std::string st = t.startupFolder();
    fill(st, "formposn", {});
    // Picture 1 is the bands and picture 2 the cross. The eflag and oflag variables set further
    // down choose between them by these numbers.
    fill(st, "flags",
         {{{"flagno", Decimal::fromInt(1)}, {"flagstrpic", flagPng(false)}},
          {{"flagno", Decimal::fromInt(2)}, {"flagstrpic", flagPng(true)}}});
    fill(st, "captions",
         {caption("", "XH900S01", "Accounts overview", "Kontooversigt"),
          caption("XH900S01", "LBLFORMHEAD1", "Your accounts", "Dine konti"),
          caption("PF1", "P1", "Details", "Detaljer"),
          caption("PF1.P1", "LBLBALANCE", "Balance today", "Saldo i dag"),
          caption("PF1.P1.OG1", "OPTION1", "Four-day forecast", "Prognose for fire dage"),
          caption("PF1.P1.OG1", "OPTION2", "Potential problems", "Mulige problemer"),
          caption("XH900S01", "CMDADDTRANS", "Add Transactions", "Tilføj posteringer"),
          caption("XH900S01", "CHKBALLOONS", "Show Help Balloons", "Vis hjælpebobler")});
    // The first row has a text in both languages because its balloon is shown in both. The other
    // two serve the help screens.
    fill(st, "messages",
         {{{"callcode", std::string("BLADDTRANS")},
           {"mesage", std::string("Opens the transactions of the account chosen in the list")},
           {"omesage", std::string("Åbner posteringerne for den valgte konto")}},
          {{"callcode", std::string("BS403S0201")},
           {"mesage", std::string("Days to clear: how many days a payment takes to reach the "
                                  "account.\nSee www.example.org/clearing for examples.")},
           {"altlangno", Decimal::fromInt(2)}},
          {{"callcode", std::string("BLBS000S01")},
           {"mesage", std::string("Pictures of the screen with worked examples")}}});
    // The same number 2 as in the captions rows.
    fill(st, "language", {{{"altlangno", Decimal::fromInt(2)}}});
    fill(st, "uglinks",
         {{{"callcode", std::string("UG403S0201")}, {"ugremurl", std::string("days.htm")}}});
    fill(st, "userpref", {});
    fill(st, "syspaths", {});
    t.session.vars.set("uglocpath", std::string("/usr/share/cofferly/guide/"));
    // formposn is empty, so no screen has a saved place, which is when the resize message may come
    // up. This setting keeps it from interrupting the demo.
    t.session.vars.set("punagger", false);
    t.session.vars.set("pushowflag", true);
    t.session.vars.set("oflag", 2);
    t.session.vars.set("eflag", 1);

    QMainWindow main;
    main.setWindowTitle(QStringLiteral("Cofferly 4"));
    auto* area = new QMdiArea(&main);
    area->setBackground(QColor(70, 90, 110));
    main.setCentralWidget(area);
    main.resize(1000, 560);

    if (helpScreens) {
        main.show();
        // Names the message with a row in the table above, and is set before the help screen is
        // made.
        t.session.vars.set("callcode", std::string("BS403S0201"));
        Form* help = openScreen(new HelpMessageScreen(t.session));
        help->setFormRect(QRect(10, 10, 470, 320));
        Form* options = openScreen(new UserGuideOptionsScreen(t.session));
        options->setFormRect(QRect(490, 10, 500, 420));
        // The timer can fire only once app.exec runs, which gives the windows time to be laid out
        // before the balloon is placed beside its control.
        QTimer::singleShot(300, [help] {
            showHelpballoon(*help, help->control("UGlink"), "BLBS000S01", true, "BLL");
        });
        if (seconds > 0)
            QTimer::singleShot(seconds * 1000, &app, &QApplication::quit);
        return app.exec();
    }

    DemoScreen* screens[2] = {new DemoScreen(t.session), new DemoScreen(t.session)};
    // The form goes into its sub-window first, so that frame() has something to show. The
    // rectangle is set after start, so this place has the last word. The lefts are 10 and 10 + 490
    // = 500; with a width of 470 that leaves a gap of 20, and the second ends at 970 in a window
    // 1000 wide.
    for (int i = 0; i < 2; ++i) {
        area->addSubWindow(screens[i]);
        screens[i]->start();
        screens[i]->setFormRect(QRect(10 + i * 490, 10, 470, 500));
        screens[i]->frame()->show();
    }
    screens[1]->flagClick(); // the other language
    main.show();

    // Capturing by reference works because screens and t belong to main, which does not return
    // before the event loop ends.
    QTimer::singleShot(300, [&] {
        // Pointer at the top-left on the first, mirrored to the bottom-left on the second.
        const char* placement[2] = {"TLL", "BLL"};
        for (int i = 0; i < 2; ++i) {
            // pa_altlang is shared by the whole session while the language belongs to a screen. It
            // must be set again before each balloon, or both would come up in the same language.
            t.session.vars.set("pa_altlang", screens[i]->altlang());
            showHelpballoon(*screens[i], screens[i]->addButton(), "BLADDTRANS",
                            screens[i]->balloonsOn(), placement[i]);
        }
    });
    if (seconds > 0)
        QTimer::singleShot(seconds * 1000, &app, &QApplication::quit);
    return app.exec();
}
