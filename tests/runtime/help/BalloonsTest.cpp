/*
 * Checks help balloons from the placement sums up to balloons shown on a real form, along with the
 * message texts behind them. The first tests need no form: they feed rectangles to
 * BalloonPlacement and look at the pixels of a single HelpBalloon. The fixture tests then write a
 * small messages table, put two labels on a plain form and call the show, burst and wire
 * functions. The form holds at most one balloon at a time, so a test must burst the first before
 * it can see a second. The language is picked by the session variable pa_altlang.
 */
#include "../forms/FormTestKit.h"

#include "runtime/forms/HelpBalloon.h"
#include "runtime/help/Balloons.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QEnterEvent>
#include <QFrame>
#include <QLabel>
#include <QPlainTextEdit>

using namespace cofferly;
using namespace cofferly::runtime;
using namespace cofferly::testing;

namespace {

// The first two letters name the corner with the pointer, and a third lines the balloon up with
// the control. BR ends at the control's left and top: 300 - 150 = 150, 200 - 80 = 120. BL starts
// at its right edge, 300 + 80 = 380, while BLL starts at its left, 300. TR hangs below at 200 + 24
// = 224, but TRT starts level with the top at 200. An unknown code such as ZZ is treated as TL.
TEST(BalloonPlacement, CornersAndOffsetsPerCode) {
    const QRect control(300, 200, 80, 24);
    const QSize balloon(150, 80);
    struct Case {
        const char* code;
        PointerCorner corner;
        QPoint topLeft;
        bool movedUp;
    };
    const Case cases[] = {
        {"BR", PointerCorner::BottomRight, {150, 120}, true},
        {"BL", PointerCorner::BottomLeft, {380, 120}, true},
        {"BLL", PointerCorner::BottomLeft, {300, 120}, true},
        {"TR", PointerCorner::TopRight, {150, 224}, false},
        {"TRT", PointerCorner::TopRight, {150, 200}, false},
        {"TLL", PointerCorner::TopLeft, {300, 224}, false},
        {"TL", PointerCorner::TopLeft, {380, 224}, false},
        {"ZZ", PointerCorner::TopLeft, {380, 224}, false},
    };
    for (const Case& c : cases) {
        const BalloonPlacement p = BalloonPlacement::decode(c.code, control, balloon);
        EXPECT_EQ(p.corner, c.corner) << c.code;
        EXPECT_EQ(p.topLeft, c.topLeft) << c.code;
        EXPECT_EQ(p.movedUp, c.movedUp) << c.code;
    }
}

// Each direction is mirrored by itself. BL on the control at 300 would end at 380 + 150 = 530,
// past 500, so it moves to the left side at 150. BLL at 400 keeps its alignment but with the right
// edges: 400 + 80 - 150 = 330. At the top, 10 - 80 is negative, so the balloon drops below to 10 +
// 24 = 34. At the bottom, 384 + 80 = 464 is past 400, so it rises to 360 - 80 = 280.
TEST(BalloonPlacement, MirroredToTheOtherSideWhenItWouldStickOutOfTheScreen) {
    const QRect screen(0, 0, 500, 400);
    const QSize balloon(150, 80);
    struct Case {
        const char* why;
        const char* code;
        QRect control;
        PointerCorner corner;
        QPoint topLeft;
        bool movedUp;
    };
    const Case cases[] = {
        {"fits as asked", "BL", {100, 200, 80, 24}, PointerCorner::BottomLeft, {180, 120}, true},
        {"right edge, pointer at the bottom",
         "BL",
         {300, 200, 80, 24},
         PointerCorner::BottomRight,
         {150, 120},
         true},
        {"right edge, pointer at the top",
         "TL",
         {300, 200, 80, 24},
         PointerCorner::TopRight,
         {150, 224},
         false},
        {"right edge, aligned with the control",
         "BLL",
         {400, 200, 80, 24},
         PointerCorner::BottomRight,
         {330, 120},
         true},
        {"left edge", "BR", {50, 200, 80, 24}, PointerCorner::BottomLeft, {130, 120}, true},
        {"top edge", "BL", {100, 10, 80, 24}, PointerCorner::TopLeft, {180, 34}, false},
        {"bottom edge", "TL", {100, 360, 80, 24}, PointerCorner::BottomLeft, {180, 280}, true},
        {"top right corner", "BL", {400, 10, 80, 24}, PointerCorner::TopRight, {250, 34}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const BalloonPlacement p = BalloonPlacement::fitted(c.code, c.control, balloon, screen);
        EXPECT_EQ(p.corner, c.corner);
        EXPECT_EQ(p.topLeft, c.topLeft);
        EXPECT_EQ(p.movedUp, c.movedUp);
        EXPECT_TRUE(screen.contains(QRect(p.topLeft, balloon)));
    }
    // Wider than the room on either side: pushed inside, left edge first.
    const BalloonPlacement wide =
        BalloonPlacement::fitted("BL", {200, 200, 80, 24}, QSize(450, 80), screen);
    // Neither side has room: to the right it would end at 280 + 450 = 730, to the left it would
    // start at 200 - 450 = -250.
    EXPECT_TRUE(screen.contains(QRect(wide.topLeft, QSize(450, 80))));
}

TEST(HelpBalloon, PictureIsMirroredToThePointerCorner) {
    QtApp app;
    HelpBalloon b;
    const int w = b.width();
    const int h = b.height();
    // Samples the picture's transparency, so the test can tell which corner the pointer was drawn
    // in without comparing whole images. The probes sit 2 pixels in from the edges, hence w - 3
    // and h - 3.
    auto opaque = [&b](int x, int y) {
        return b.image1()->pixmap().toImage().pixelColor(x, y).alpha() > 0;
    };
    // The pointer's tip sits in its corner; the opposite corner of the band
    // beside the tip is empty.
    b.place({PointerCorner::TopLeft, {}, false});
    EXPECT_TRUE(opaque(2, 2));
    EXPECT_FALSE(opaque(w - 3, 2));
    b.place({PointerCorner::BottomRight, {}, true});
    EXPECT_TRUE(opaque(w - 3, h - 3));
    EXPECT_FALSE(opaque(2, h - 3));
    // With the pointer at the bottom the text starts at 20; with it on top, checked below, it
    // starts at 28 to leave room for the pointer.
    EXPECT_EQ(b.balloontxt()->y(), 20);
    EXPECT_EQ(b.shape1()->y(), 10);
    b.place({PointerCorner::TopRight, {}, false});
    EXPECT_TRUE(opaque(w - 3, 2));
    EXPECT_EQ(b.balloontxt()->y(), 28) << "class layout with the pointer on top";
    b.place({PointerCorner::BottomLeft, {}, true});
    EXPECT_TRUE(opaque(2, h - 3));
}

class BalloonsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The rows differ on purpose: the first has blanks around its text to show trimming, the
        // second has an empty text in the other language, and the third supplies a box title.
        makeTable(t, "messages",
                  {{{"callcode", txt("BLOPTIONS")},
                    {"mesage", txt("  Choose options  ")},
                    {"omesage", txt("Vælg")}},
                   {{"callcode", txt("BLSAVE")}, {"mesage", txt("Saves it")}, {"omesage", txt("")}},
                   {{"callcode", txt("BS100S0401")},
                    {"mesage", txt("Title")},
                    {"omesage", txt("Titel")}}});
        form = new PlainForm(t.session, "XH217S01");
        form->resize(600, 400);
        first = control("cmdFirst", {300, 200, 80, 24});
        second = control("cmdSecond", {100, 300, 80, 24});
    }
    // Runs before the fixture's members are destroyed, so the form and the labels on it go while
    // the session still exists.
    void TearDown() override { delete form; }

    QLabel* control(const char* name, const QRect& r) {
        auto* l = new QLabel(QString::fromLatin1(name), form);
        l->setObjectName(QString::fromLatin1(name));
        l->setGeometry(r);
        return l;
    }
    // Gives an empty string both when there is no balloon and when the balloon has no text. A test
    // that expects empty text must first check that a balloon is there.
    QString balloonText() const { return form->balloon() ? form->balloon()->text() : QString(); }

    QtApp app;
    TestSession t;
    PlainForm* form = nullptr;
    QLabel* first = nullptr;
    QLabel* second = nullptr;
};

TEST_F(BalloonsTest, SwitchOffShowsNothing) {
    showHelpballoon(*form, first, "BLOPTIONS", false, "BR");
    EXPECT_EQ(form->balloon(), nullptr);
    EXPECT_TRUE(form->objBalloon().empty());
}

TEST_F(BalloonsTest, OneBalloonAtATime) {
    // BR puts the balloon's bottom right corner on the control's top left corner at (300, 200),
    // hence the kWidth and kHeight subtractions below.
    showHelpballoon(*form, first, "BLOPTIONS", true, "BR");
    ASSERT_NE(form->balloon(), nullptr);
    EXPECT_EQ(form->objBalloon(), "CYimg");
    EXPECT_EQ(balloonText(), QStringLiteral("Choose options")) << "trimmed";
    const QPoint at = form->balloon()->pos();
    EXPECT_EQ(at, QPoint(300 - HelpBalloon::kWidth, 200 - HelpBalloon::kHeight));
    EXPECT_EQ(form->balloon()->corner(), PointerCorner::BottomRight);

    // While one balloon is up, a further request is dropped, not queued: text, place and the
    // number of balloons stay as they were.
    showHelpballoon(*form, second, "BLSAVE", true, "TL"); // entered before leaving the first
    EXPECT_EQ(balloonText(), QStringLiteral("Choose options"));
    EXPECT_EQ(form->balloon()->pos(), at);
    EXPECT_EQ(form->findChildren<HelpBalloon*>().size(), 1);

    // Bursting clears both the pointer and the objBalloon marker, after which the same request as
    // before succeeds.
    burstBalloon(*form);
    EXPECT_EQ(form->balloon(), nullptr);
    EXPECT_TRUE(form->objBalloon().empty());
    showHelpballoon(*form, second, "BLSAVE", true, "TL");
    EXPECT_EQ(balloonText(), QStringLiteral("Saves it"));
}

TEST_F(BalloonsTest, MissingTextsAndExactCodes) {
    // A missing code still gives a balloon, with a fixed notice as its text, whereas GetMesage
    // returns question marks.
    showHelpballoon(*form, first, "BLNOTHERE", true, "TL");
    EXPECT_EQ(balloonText(), QString::fromLatin1(kBalloonNotFound));
    EXPECT_EQ(GetMesage(t.session, "BLNOTHERE"), "?????");
    // BLOPTIONS is in the table, so a lookup by prefix would wrongly find its text here.
    EXPECT_EQ(GetMesage(t.session, "BLOPTION"), "?????") << "a code is not a prefix";
    EXPECT_FALSE(t.session.tables.isOpen("messages"));
}

TEST_F(BalloonsTest, OtherLanguageBalloonMayBeEmptyButBoxKeepsEnglish) {
    // From here on texts come from omesage. BLSAVE has none, and the balloon shows that emptiness
    // instead of falling back to English.
    t.session.vars.set("pa_altlang", true);
    showHelpballoon(*form, first, "BLSAVE", true, "TL");
    ASSERT_NE(form->balloon(), nullptr);
    EXPECT_TRUE(balloonText().isEmpty());
    EXPECT_EQ(GetMesage(t.session, "BLOPTIONS"), "Vælg");

    t.dialogs.expect("Saves it", platform::style::kQuestion, "Titel");
    // The title is looked up by BS100S0401 and becomes Titel. The body has no text in the other
    // language, so the English one stays.
    showmesage(t.session, "Title", "Saves it", "BS100S0401", "BLSAVE", 0);
    t.dialogs.expect("Vælg", platform::style::kQuestion, "Warning");
    // With an empty title code the given title is used as it stands, while the body found under
    // BLOPTIONS replaces the given Options. The last argument reaches the dialog as its timeout in
    // milliseconds.
    showmesage(t.session, "Warning", "Options", "", "BLOPTIONS", 1500);
    EXPECT_EQ(t.dialogs.last().timeoutMs, 1500);
}

TEST_F(BalloonsTest, WiredControlShowsOnEnterAndBurstsOnLeaveOrPress) {
    auto* box = new QCheckBox(form);
    box->setObjectName(QStringLiteral("chkBalloons"));
    box->setChecked(true);
    // Wired once for the whole test. sendEvent delivers straight away, so the results can be
    // checked without running an event loop.
    wireBalloon(*form, first, "BLOPTIONS", "BL");
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QCoreApplication::sendEvent(first, &enter);
    ASSERT_NE(form->balloon(), nullptr);
    // BL starts at the control's right edge, 300 + 80 = 380, and sits above its top at 200.
    EXPECT_EQ(form->balloon()->pos(), QPoint(380, 200 - HelpBalloon::kHeight));
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(first, &leave);
    EXPECT_EQ(form->balloon(), nullptr);

    // The box is read when the pointer enters, not when the control was wired, so unticking it
    // works without wiring again.
    box->setChecked(false);
    QCoreApplication::sendEvent(first, &enter);
    EXPECT_EQ(form->balloon(), nullptr) << "the screen's box is off";
}

TEST_F(BalloonsTest, GetBalloonStatusFromTheBalloonsTable) {
    // One name is the beginning of the other and their settings differ, so a match by prefix could
    // pick the wrong row.
    makeTable(t, "balloons",
              {{{"formname", txt("XH217S01")}, {"showthem", true}},
               {{"formname", txt("XH217S0")}, {"showthem", false}}});
    auto* box = new QCheckBox(form);
    box->setObjectName(QStringLiteral("chkBalloons"));
    // The new box starts unticked, so a tick here must come from the table.
    getBalloonStatus(*form, "XH217S01");
    EXPECT_TRUE(box->isChecked());
    // The name passed in picks the row, not the form's own name, which is still XH217S01. The
    // result goes to the box and also to the form's showBalloons property.
    getBalloonStatus(*form, "XH217S0");
    EXPECT_FALSE(box->isChecked());
    EXPECT_EQ(form->property("showBalloons"), QVariant(false));
}

} // namespace
