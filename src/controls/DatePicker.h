#pragma once
// caldatepicker: a date field for any screen. Three parts side by side: the
// date box `txtDate`, the drop-down button `cmdCalendar` (no tab stop) and
// the weekday box `cdate` (read-only, no tab stop) showing the weekday name
// of the date in the language the hosting screen shows (CalendarTexts); a
// click on the screen's flag switches it with the captions.
//
// The date box shows and reads dates in the session's date format
// (Session::dates, the `datefmt` setting; the long format is entered in its
// short form dd/mm/yyyy). It takes a complete date or nothing: an entry that
// is no calendar date (31 February, month 13, a half-typed date) shows the
// box "Invalid Date" through the session's Dialogs when the box is left or
// Enter is pressed, and the box keeps the focus and its previous date.
//
// Shortcut keys in the date box: see controls/DateKeys.h (T, -, +, M, H, Y, R).
//
// The drop-down button (and Alt+Down or F4 in the date box) opens the month
// calendar `calcalendar` under the box, or above it near the bottom of the
// screen. While it is open the session holds `dSelectedDate` (the picker's
// date when it opened, then the day picked) and `oCalendar` (the window).
// When the calendar closes, the picker takes `dSelectedDate` over itself and
// removes both values, so a host needs no focus handler of its own; a host
// that follows the focus hand-over (takeSelectedDate below) finds nothing
// left and changes nothing.
//
// Signals: dateChanged is the picker's `interactivechange`: it is emitted
// for changes the user makes (a shortcut key, a day picked in the calendar,
// a typed date when the box is left), never for setDate().
//
// Read-only: setReadOnly(true) keeps the date shown, ignores keys and typing
// and disables the drop-down; setEnabled(false) greys all three parts.
//
//   auto* picker = new controls::caldatepicker(session, this);
//   picker->setObjectName("KeepSafeDT");
//   picker->setDate(record.keepsafedt);
//   connect(picker, &controls::caldatepicker::dateChanged, this, ...);
//   ...
//   if (!picker->commitEntry()) return;   // before a save: refuses a bad entry
//   write(picker->date());

// The meta-object compiler cannot read the standard library headers that
// these pull in; it needs only the names.
#ifndef Q_MOC_RUN
#include "controls/CalendarTexts.h"
#include "tablestore/Date.h"
#endif

#include <QPointer>
#include <QWidget>

class QLineEdit;
class QToolButton;

namespace cofferly {
class Session;
}

namespace cofferly::controls {

class calcalendar;

// The texts of the "Invalid Date" box (style 16, stop icon with OK).
inline constexpr const char* kInvalidDateTitle = "Invalid Date";
std::string invalidDateText();

class caldatepicker : public QWidget {
    Q_OBJECT
public:
    explicit caldatepicker(Session& session, QWidget* parent = nullptr);
    ~caldatepicker() override;

    Session& session() const { return m_session; }

    // `value`: the date shown (empty or not). Setting it shows the date and
    // its weekday name; it emits nothing.
    Date date() const;
    void setDate(const Date& d);

    bool isReadOnly() const { return m_readOnly; }
    void setReadOnly(bool on);

    // Checks what the user has typed: a complete date (or a blank box) is
    // taken and true returned (dateChanged when it differs); anything else
    // shows the "Invalid Date" box, puts the previous date back and answers
    // false. A host calls it before it reads date() for a save.
    bool commitEntry();

    // Runs a shortcut key as the date box does; false for a key that is no
    // shortcut (or while read-only).
    bool pressKey(char key);

    // Opens the drop-down calendar (the button's click); does nothing while
    // read-only or disabled. The calendar is modeless: the call returns at once.
    void openCalendar();
    // The calendar now open from this picker, null when none.
    calcalendar* calendar() const;
    // Places `cal` (default: the open calendar) under or above the date box.
    void positioncalendar(calcalendar* cal = nullptr);

    // Refreshes the date box and the weekday name from the date.
    void refresh();

    // A "go" date box: after each change the user makes to a date that is
    // not empty, the host's button named `cmdGoDate` (if it has one) is pressed.
    bool isagodatebox = false;

    QLineEdit* dateBox() const { return m_txtDate; }
    QToolButton* dropDownButton() const { return m_cmdCalendar; }
    QLineEdit* weekdayBox() const { return m_cdate; }
    // The words for the language the host shows now (read again after the
    // language changed).
    const CalendarTexts& texts();

    // The text the box shows for `d` and the input mask for the session's
    // format (empty for none).
    QString boxText(const Date& d) const;
    QString inputMask() const;

signals:
    void dateChanged(cofferly::Date date);
    // The calendar opened from this picker has closed (after its date, if
    // any, was taken over).
    void calendarClosed();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    void changeEvent(QEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void watchFlag();
    void showWeekday();
    void applyEntrySettings();
    void userChanged(const Date& d, bool byKey = false);
    void calendarGone();

    Session& m_session;
    QLineEdit* m_txtDate = nullptr;
    QToolButton* m_cmdCalendar = nullptr;
    QLineEdit* m_cdate = nullptr;
    QPointer<calcalendar> m_calendar;
    QPointer<QWidget> m_flag; // the host screen's flag picture, watched
    CalendarTexts m_texts = CalendarTexts::english();
    bool m_textsLoaded = false;
    bool m_textsOther = false;
    Date m_value;
    Date m_wasdate;
    bool m_readOnly = false;
    bool m_inBox = false; // the "Invalid Date" box is up
};

// The host's side of the hand-over of a picked date: when the session holds
// a date value `dSelectedDate`, puts it into `picker` (when not null; emits
// dateChanged when the date differs), removes `dSelectedDate` and
// `oCalendar`, and answers true. Without the value it changes nothing.
bool takeSelectedDate(Session& session, caldatepicker* picker);

} // namespace cofferly::controls
