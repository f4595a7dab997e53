/*
 * Shows one month as a grid of cells and lets the user move through it and pick a day. calmonth
 * owns the engine that holds the date shown; the cells keep just their row and column and ask the
 * engine for text and colours whenever they paint. A change to the engine's date must therefore be
 * followed by setcaption(), which renews the heading and repaints the grid. The mover's buttons
 * and the cursor keys change what is shown, while a click or Enter goes through setDateselected(),
 * which emits daySelected.
 */
#include "controls/MonthView.h"

#include "platform/Clock.h"
#include "runtime/Session.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPen>
#include <QToolButton>
#include <QVBoxLayout>

namespace cofferly::controls {

// Colours are numbers with red in the lowest byte, the reverse of the usual RRGGBB: 0x0000ff is
// red and 0xff0000 is blue.
QColor colourOf(int bgr) {
    return QColor(bgr & 0xff, (bgr >> 8) & 0xff, (bgr >> 16) & 0xff);
}

// --- calday

calday::calday(calmonth& month, int row, int column, QWidget* parent)
    : QWidget(parent), m_month(month), m_row(row), m_column(column) {
    // The name counts rows from 0 but columns from 1: row 2, column 0 is calday2_1.
    setObjectName(QStringLiteral("calday%1_%2").arg(row).arg(column + 1));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

QString calday::dayText() const {
    return QString::fromStdString(m_month.engine().cell(m_row, m_column).daynum);
}

// The highlight wins over the cell's own colour. It is read from the engine, which gets its copy
// in calmonth::setup().
QColor calday::fillColour() const {
    if (m_month.highlighted(m_row, m_column))
        return colourOf(m_month.engine().highlightcolor);
    return colourOf(m_month.engine().cell(m_row, m_column).backcolor);
}

QColor calday::textColour() const {
    return colourOf(m_month.engine().cell(m_row, m_column).daycolor);
}

QSize calday::sizeHint() const {
    const int w = fontMetrics().horizontalAdvance(QStringLiteral("00")) + 12;
    return QSize(w, std::max(25, fontMetrics().height() + 6)); // rows 25 pixels high
}

void calday::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), fillColour());
    p.setPen(textColour());
    QFont f = font();
    if (m_row == 0)
        f.setBold(true);
    p.setFont(f);
    p.drawText(rect(), Qt::AlignCenter, dayText());
    const Date d = m_month.engine().dateAt(m_row, m_column);
    // The dotted frame marks the keyboard cursor, and only while the month has the focus. Cells
    // without a date are ruled out first, so that an empty cursor cannot match them.
    if (!d.isEmpty() && d == m_month.cursorDay() && m_month.hasFocus()) {
        p.setPen(QPen(textColour(), 1, Qt::DotLine));
        // drawRect() reaches one pixel past the given width and height, hence -2: in a cell 30
        // pixels wide the frame runs from pixel 1 to 28, one inside each edge.
        p.drawRect(rect().adjusted(1, 1, -2, -2));
    }
}

void calday::mousePressEvent(QMouseEvent* e) {
    // The transparent day button takes the mouse only over a day number.
    if (e->button() == Qt::LeftButton && m_month.pickCell(m_row, m_column)) {
        e->accept();
        return;
    }
    QWidget::mousePressEvent(e);
}

// --- calmonthmover

calmonthmover::calmonthmover(calmonth& month, QWidget* parent) : QWidget(parent), m_month(month) {
    setObjectName(QStringLiteral("Calmonthmover1"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(2, 2, 2, 2);
    m_back = new QToolButton(this);
    m_back->setObjectName(QStringLiteral("Calxpbutton1"));
    m_back->setArrowType(Qt::LeftArrow);
    m_back->setAutoRaise(true);
    m_back->setFocusPolicy(Qt::NoFocus);
    m_caption = new QLabel(this);
    m_caption->setObjectName(QStringLiteral("txtDateCaption"));
    m_caption->setAlignment(Qt::AlignCenter);
    QFont f = m_caption->font();
    f.setBold(true);
    m_caption->setFont(f);
    m_forward = new QToolButton(this);
    m_forward->setObjectName(QStringLiteral("Calxpbutton2"));
    m_forward->setArrowType(Qt::RightArrow);
    m_forward->setAutoRaise(true);
    m_forward->setFocusPolicy(Qt::NoFocus);
    row->addWidget(m_back);
    row->addWidget(m_caption, 1);
    row->addWidget(m_forward);
    connect(m_back, &QToolButton::clicked, this, [this] { moveBack(); });
    connect(m_forward, &QToolButton::clicked, this, [this] { moveForward(); });
}

// The movertype cases must agree with those in move(), so that the heading shows the unit the
// arrows step by. An empty date has no month name to look up and gives an empty heading.
QString calmonthmover::caption() const {
    const Date d = m_month.engine().currentdate();
    if (d.isEmpty())
        return {};
    switch (movertype) {
    case 1:
        return QString::fromStdString(d.dtos());
    case 3:
        return QString::number(d.year());
    default:
        return QString::fromStdString(m_month.texts().monthName(d.month())) + ' ' +
               QString::number(d.year());
    }
}

// Call it after each change of the engine's date; it repaints the grid as well as the heading.
void calmonthmover::setcaption() {
    m_caption->setText(caption());
    m_month.refreshGrid();
}

void calmonthmover::setShowmovers(bool on) {
    m_back->setVisible(on);
    m_forward->setVisible(on);
}

// Changes the date shown but neither the selection nor the keyboard cursor; moveCursor() catches
// up with it at the next key.
void calmonthmover::move(int steps) {
    calengine& engine = m_month.engine();
    const Date d = engine.currentdate();
    Date moved;
    switch (movertype) {
    case 1:
        moved = d.addDays(steps);
        break;
    case 3:
        moved = d.addMonths(12 * steps);
        break;
    default:
        moved = d.addMonths(steps);
        break;
    }
    // The engine is not touched in this case, so the last valid month stays on view.
    if (moved.isEmpty())
        return; // the edge of the calendar
    engine.setCurrentdate(moved);
    setcaption();
}

// --- calmonth

calmonth::calmonth(Session& session, const Date& date, bool delayedinitialization, QWidget* parent)
    : QWidget(parent), m_session(session) {
    setObjectName(QStringLiteral("Calmonth1"));
    setFocusPolicy(Qt::StrongFocus);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(1, 1, 1, 1);
    column->setSpacing(0);
    m_mover = new calmonthmover(*this, this);
    column->addWidget(m_mover);
    auto* line = new QFrame(this);
    line->setObjectName(QStringLiteral("Line1"));
    line->setFrameShape(QFrame::HLine);
    column->addWidget(line);
    auto* grid = new QWidget(this);
    grid->setObjectName(QStringLiteral("Calgrid1"));
    auto* cells = new QGridLayout(grid);
    cells->setContentsMargins(0, 0, 0, 0);
    cells->setSpacing(0);
    for (int r = 0; r < kMonthRows; ++r) {
        for (int c = 0; c < kWeekdays; ++c) {
            // The grid widget owns the cells through Qt's parent link; m_cells only points to
            // them.
            auto* cell = new calday(*this, r, c, grid);
            m_cells[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)] = cell;
            cells->addWidget(cell, r, c);
        }
    }
    column->addWidget(grid, 1);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, colourOf(kColourWhite));
    setPalette(pal);
    setAutoFillBackground(true);
    // With delayed initialization the widgets exist but the engine has been given no date, so the
    // host must call setup() itself.
    if (!delayedinitialization)
        setup(date);
}

void calmonth::setup(const Date& date) {
    // While this is set, setDateselected() does not emit daySelected, so setting up cannot pass
    // for a pick by the user.
    m_initisrunning = true;
    m_engine.highlightcolor = highlightcolor;
    // The texts must be loaded before setcaption() below, which takes the month name from them.
    m_texts = CalendarTexts::load(m_session, showsOtherLanguage(m_session, this));
    m_engine.initials = m_texts.initials;
    // An empty date shows today's month with the cursor on today, yet m_dateselected stays empty
    // and no cell is highlighted.
    m_engine.setCurrentdate(date.isEmpty() ? m_session.clock().today() : date);
    m_dateselected = date;
    m_cursor = m_engine.currentdate();
    m_datesmatch = true;
    m_mover->setcaption();
    m_initisrunning = false;
}

void calmonth::setDateselected(const Date& d) {
    const Date current = m_engine.currentdate();
    // Records whether the selection lies in the month shown: with March 2024 on view, 5 March 2024
    // matches and 5 April 2024 does not, which turns the highlight off altogether.
    m_datesmatch = !d.isEmpty() && !current.isEmpty() && d.year() == current.year() &&
                   d.month() == current.month();
    m_dateselected = d;
    refreshGrid();
    // Emitted last, when the selection is stored and the repaint requested, so a slot sees the new
    // state.
    if (!m_initisrunning)
        emit daySelected(d);
}

// The checked at() throws for a row or column outside the grid.
calday* calmonth::cellAt(int row, int column) const {
    return m_cells.at(static_cast<std::size_t>(row)).at(static_cast<std::size_t>(column));
}

bool calmonth::highlighted(int row, int column) const {
    if (!m_datesmatch || m_dateselected.isEmpty())
        return false;
    const Date d = m_engine.dateAt(row, column);
    return !d.isEmpty() && d == m_dateselected;
}

// False means that the cell holds no date and nothing was selected, which mousePressEvent() uses
// to let the press go.
bool calmonth::pickCell(int row, int column) {
    const Date d = m_engine.dateAt(row, column);
    if (d.isEmpty())
        return false;
    setDateselected(d);
    return true;
}

// update() only queues a repaint, so calling this twice in a row, as a key that changes the month
// does, costs no second painting.
void calmonth::refreshGrid() {
    for (auto& row : m_cells)
        for (calday* cell : row)
            cell->update();
}

// Moves the keyboard cursor without selecting. From 3 March 2024, Up goes back seven days to 25
// February, and since the month differs the engine and heading follow.
void calmonth::moveCursor(int days, int months) {
    const Date shown = m_engine.currentdate();
    Date from = m_cursor;
    // A cursor outside the month shown restarts from its first day: left on 15 March with May on
    // view, Right counts from 1 May and lands on 2 May.
    if (from.isEmpty() || from.year() != shown.year() || from.month() != shown.month())
        from = calengine::monthfirstday(shown); // the mover's buttons left it behind
    const Date to = from.addMonths(months).addDays(days);
    // Past the edge of the calendar the cursor stays where it was.
    if (to.isEmpty())
        return;
    m_cursor = to;
    if (to.year() != shown.year() || to.month() != shown.month()) {
        m_engine.setCurrentdate(to);
        m_mover->setcaption();
    }
    refreshGrid();
}

void calmonth::keyPressEvent(QKeyEvent* e) {
    switch (e->key()) {
    case Qt::Key_PageUp:
        moveCursor(0, -1);
        return;
    case Qt::Key_PageDown:
        moveCursor(0, 1);
        return;
    case Qt::Key_Left:
        moveCursor(-1);
        return;
    case Qt::Key_Right:
        moveCursor(1);
        return;
    case Qt::Key_Up:
        moveCursor(-7);
        return;
    case Qt::Key_Down:
        moveCursor(7);
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        // The cursor is empty until setup() has run, and an empty date must not be reported as a
        // pick.
        if (!m_cursor.isEmpty())
            setDateselected(m_cursor);
        return;
    default:
        // The base class ignores other keys, which lets them travel on to the parent widget.
        QWidget::keyPressEvent(e);
    }
}

} // namespace cofferly::controls
