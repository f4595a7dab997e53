#pragma once
// The month view `calmonth`: a mover (month name and year between a back and
// a forward button) over a seven-column grid of day cells fed by a
// `calengine`. The first grid row holds the weekday initials, Sunday first;
// the seven rows below it the weeks of the month.
//
// The picked date is `dateselected`; its cell is filled with the highlight
// colour while the view shows its month (`datesmatch` and the same year and
// month). A mouse press on a cell that shows a day number picks that day;
// cells without a number take no clicks.
//
// The weekday initials and the caption's month name are the words of the
// language the hosting screen shows (CalendarTexts), read at each set-up.

// The meta-object compiler cannot read the standard library headers that
// these pull in; it needs only the names.
#ifndef Q_MOC_RUN
#include "controls/CalEngine.h"
#include "controls/CalendarTexts.h"
#include "tablestore/Date.h"
#endif

#include <QWidget>

#include <array>

class QLabel;
class QToolButton;

namespace cofferly {
class Session;
}

namespace cofferly::controls {

class calmonth;

QColor colourOf(int bgr);

// One day cell of the grid (`calday`): the day number, its mark, and the
// click that picks the day. Row 0 is the weekday row.
class calday : public QWidget {
    Q_OBJECT
public:
    calday(calmonth& month, int row, int column, QWidget* parent);
    int row() const { return m_row; }
    int column() const { return m_column; }
    // The text shown: the day number, a weekday initial or "".
    QString dayText() const;
    QColor fillColour() const;
    QColor textColour() const;

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    QSize sizeHint() const override;

private:
    calmonth& m_month;
    int m_row;
    int m_column;
};

// `calmonthmover`: moves the engine's current date by a day, a month or a
// year (`movertype` 1, 2, 3) and shows it as its caption.
class calmonthmover : public QWidget {
    Q_OBJECT
public:
    calmonthmover(calmonth& month, QWidget* parent);
    int movertype = 2;
    QString caption() const;
    void setcaption();
    void moveBack() { move(-1); }
    void moveForward() { move(1); }
    void setShowmovers(bool on);
    QToolButton* backButton() const { return m_back; }
    QToolButton* forwardButton() const { return m_forward; }

private:
    void move(int steps);
    calmonth& m_month;
    QLabel* m_caption = nullptr;
    QToolButton* m_back = nullptr;
    QToolButton* m_forward = nullptr;
};

class calmonth : public QWidget {
    Q_OBJECT
public:
    // Sets itself up for `date` unless `delayedinitialization` is true.
    calmonth(Session& session, const Date& date, bool delayedinitialization = false,
             QWidget* parent = nullptr);

    // Builds the view for `date`: the engine on that month (today's month
    // when empty), `dateselected` = `date`, `datesmatch` true.
    void setup(const Date& date);
    bool initisrunning() const { return m_initisrunning; }
    // The words in use: the weekday initials and month names.
    const CalendarTexts& texts() const { return m_texts; }

    const Date& dateselected() const { return m_dateselected; }
    // Sets `datesmatch` to whether `d` lies in the engine's month, then
    // stores it and redraws. Outside set-up it announces daySelected.
    void setDateselected(const Date& d);
    bool datesmatch() const { return m_datesmatch; }

    calengine& engine() { return m_engine; }
    const calengine& engine() const { return m_engine; }
    calmonthmover& mover() { return *m_mover; }
    // The cell at `row` (0 = weekday row) and `column` (0 = Sunday).
    calday* cellAt(int row, int column) const;
    // The cell is filled with the highlight colour.
    bool highlighted(int row, int column) const;
    // A mouse press on the cell, as the transparent day button takes it:
    // picks the day when the cell shows one; false for an empty cell.
    bool pickCell(int row, int column);

    // Redraws the grid from the month table (after a move).
    void refreshGrid();

    // Keyboard access: the day with the keyboard cursor (drawn framed while
    // the view has the focus). Arrow keys move it by a day or a week, PageUp
    // and PageDown by a month (the view follows into other months), Enter or
    // Space picks it as a click on its cell does.
    const Date& cursorDay() const { return m_cursor; }
    void moveCursor(int days, int months = 0);

    int highlightcolor = kColourHighlight;

signals:
    void daySelected(cofferly::Date date);

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    Session& m_session;
    calengine m_engine;
    CalendarTexts m_texts = CalendarTexts::english();
    calmonthmover* m_mover = nullptr;
    std::array<std::array<calday*, kWeekdays>, kMonthRows> m_cells{};
    Date m_dateselected;
    Date m_cursor;
    bool m_datesmatch = false;
    bool m_initisrunning = false;
};

} // namespace cofferly::controls
