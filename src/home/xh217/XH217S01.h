#pragma once
// XH217S01: the home screen, the account overview with its filters and views
// and the ways out of it (add or edit an account, the transactions of an
// account in BS421, the user guide, the language flag).
//
// The list, the choice arrays, the colours and the visibility of the filter
// controls come from an AccountOverview (home/model); this class copies them
// to its widgets and turns events into the model's operations. Account rules
// (write right, active count, main account) are in HomeRules.
//
// The list and its column header use a fixed-pitch font: the model builds
// its lines by character position.
//
// "Add an Account", "Edit Account" and "Edit this item" open the bank
// account form BS403S02 of this module over the shaded screen
// (XH217S01Accounts.cpp); gotFocus() rebuilds the list when it has closed.

#include "runtime/forms/Form.h"
#include "tablestore/Table.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTimer;

namespace cofferly::runtime {
class ClickLabel;
}

namespace cofferly::home {

class AccountOverview;

inline constexpr const char* kProgVersion = "6";
// The screen's size before it was ever saved, pixels.
inline constexpr int kDesignWidth = 760;
inline constexpr int kDesignHeight = 470;
// Above this many transactions the opening forecast runs once the screen is
// up, the list saying so meanwhile and the progress bar showing.
inline constexpr std::uint32_t kForecastLaterAbove = 100'000;

class XH217S01 : public runtime::Form {
    Q_OBJECT
public:
    explicit XH217S01(Session& session, QWidget* parent = nullptr,
                      std::uint32_t forecastLaterAbove = kForecastLaterAbove);
    ~XH217S01() override;

    AccountOverview& overview() { return *m_viewPtr; }

    // --- form properties
    const std::string& goProgram() const { return m_goProgram; }
    const std::string& timercode() const { return m_timercode; }
    int hbksx() const { return m_hbksx; }
    std::uint32_t hldrec() const { return m_hldrec; }
    QTimer* timer() const { return m_timer; }

    // --- the controls' actions, public so menus and tests reach them as a
    // click does (each runs under the screen's statement guard).
    void addAnAccount();
    void editAccount();
    void addTransactions();
    void more();
    void listMenu(const QPoint& globalPos);
    void ugMenu(const QPoint& globalPos);
    // setVizMsg: shows (or hides) the hint panel for "ADDTRANS" or "CLOSE".
    void setVizMsg(const std::string& which, bool show);
    // Runs a change that refills the list (a view, type, currency, group,
    // horizon, forecast-date or hide-inactive change) under the screen's
    // statement guard. One asked for while another is still running (its
    // long pass lets the event loop run) is not started inside it: it runs
    // once the first has ended, and of several such the last asked for.
    void refill(std::string_view procedure, std::function<void()> body);
    bool refilling() const { return m_refilling; }
    // The list row chosen (1-based, 0 = none).
    int selectedRow() const;
    void selectRow(int row);
    // Selects the line of record `recno` in `banks`; false when none shows it.
    bool selectRecord(std::uint32_t recno);

protected:
    void load() override;
    void init() override;
    void gotFocus() override;
    void destroyForm() override;
    void languageSwitched() override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void buildControls();
    void wireControls();
    // Copies the model's lines, header, colours and visibility to the widgets.
    void refresh();
    void showColumnHeader();
    void refreshChoices();
    void recolour();
    void applyFixedPitch();
    void rebuildAfterChild();
    void openAccountForm(bool adding, bool canWrite);
    void timerTick();
    bool chosenAccount(int row);
    cofferly::tablestore::Table* changeableAccount();
    void switchActive();
    void makeMain();

    // The model lives beside the widgets (held by pointer: the meta-object
    // compiler reads this header and the model's headers are not for it).
    std::unique_ptr<AccountOverview> m_viewPtr;
    AccountOverview& m_view;
    std::string m_goProgram;
    std::string m_timercode;
    int m_hbksx = 1;
    std::uint32_t m_hldrec = 1;
    bool m_filling = false;
    bool m_refilling = false;
    std::uint32_t m_forecastLaterAbove;
    std::string m_nextProcedure;
    std::function<void()> m_nextRefill;

    QLabel* m_heading = nullptr;
    QLineEdit* m_colHeader = nullptr;
    QListWidget* m_list = nullptr;
    std::vector<runtime::ClickLabel*> m_typeLabels;
    std::vector<runtime::ClickLabel*> m_optionLabels;
    QLabel* m_currencyLabel = nullptr;
    QComboBox* m_currencies = nullptr;
    QLabel* m_groupLabel = nullptr;
    QComboBox* m_groups = nullptr;
    QLabel* m_horizonLabel = nullptr;
    QComboBox* m_horizons = nullptr;
    QPushButton* m_forePrev = nullptr;
    QPushButton* m_foreNext = nullptr;
    QCheckBox* m_hideDead = nullptr;
    QLabel* m_allActive = nullptr;
    QPushButton* m_addBank = nullptr;
    QPushButton* m_edit = nullptr;
    QPushButton* m_addTrans = nullptr;
    QPushButton* m_more = nullptr;
    QPushButton* m_close = nullptr;
    QCheckBox* m_balloons = nullptr;
    runtime::ClickLabel* m_ugLink = nullptr;
    runtime::ClickLabel* m_flag = nullptr;
    QFrame* m_panel = nullptr;
    QPlainTextEdit* m_mesage = nullptr;
    QTimer* m_timer = nullptr;
};

} // namespace cofferly::home
