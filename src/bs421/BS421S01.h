#pragma once
// BS421S01, "Manage Transactions": the register of one account (statements
// newest first, the chosen statement's transactions with the running
// balance, the transactions on no statement in a list of their own, totals
// and today's balance), adding a debit or a credit with its category lines,
// changing and deleting a transaction, reconciling the open statement and
// un-reconciling every statement of the account.
//
// The screen opens the account of the home screen's hand-over (`pugobankno`
// while `pugohome` is set), otherwise the main account; the account list
// holds every account the user may read. Closing it while `pugohome` is set
// starts the home screen XH217 again.
//
// The register's lines, the posting rules and reconciling are the plain
// classes of Register.h, Posting.h and Reconcile.h; this class copies their
// lines to its widgets and turns events into their calls. Every captioned
// control is a direct child of the screen, so that captions reach it.

#include "runtime/forms/Form.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTableWidget;

namespace cofferly::controls {
class caldatepicker;
}
namespace cofferly::runtime {
class ClickLabel;
}

namespace cofferly::bs421 {

class LineList;

// The register's types (Register.h) stay out of this header: the
// meta-object compiler reads it and the exact number types are not for it.
struct StatementRow;
struct RegisterList;
struct TransactionRow;

inline constexpr const char* kScreenName = "BS421S01";
inline constexpr const char* kCaption = "Manage Transactions";

class BS421S01 : public runtime::Form {
    Q_OBJECT
public:
    explicit BS421S01(Session& session, QWidget* parent = nullptr);
    ~BS421S01() override;

    std::int64_t bankno() const { return m_bankno; }
    // The statement the register shows (kNoStatement never: that list is
    // always shown below).
    std::int64_t statno() const { return m_statno; }
    const std::vector<StatementRow>& statements() const;
    const RegisterList& shownRegister() const;
    const RegisterList& pending() const;
    // "add-D", "add-C", "change", "reconcile" or "" while no panel is open.
    const std::string& entryMode() const { return m_mode; }

    // --- actions, public so that menus and tests reach them as a click does
    void chooseAccount(std::int64_t bankno);
    void chooseStatement(int row); // 1-based row of the statement list
    void addDebit();
    void addCredit();
    void changeSelected(); // the transaction selected in either list
    void deleteSelected();
    void save();
    void cancelEntry();
    void startReconcile();
    void doReconcile();
    void undoAll();
    // Selects register line `row` (1-based) of the statement's list, or of
    // the list of transactions on no statement.
    void selectTransaction(int row, bool pendingList = false);
    // Category lines of the entry panel: adds a line, sets one.
    void addPart();
    void setPart(int row, std::int64_t catno, const std::string& amount);

protected:
    void load() override;
    void init() override;
    void destroyForm() override;
    void languageSwitched() override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void buildControls();
    void wireControls();
    void applyFixedPitch();
    void fitIntoParent();
    void makeRoomForPanel();
    void keepFieldsWhole();
    void fillAccounts();
    void fillCategories();
    void refresh();
    void showEntry(bool show);
    void showReconcile(bool show);
    void startEntry(char xtype, const TransactionRow* row);
    void updateRemaining();
    const TransactionRow* selectedRow() const;
    // The account of row `i` (0-based) of the account list; 0 when none.
    std::int64_t accountAt(int i) const;
    void showTransaction(std::int64_t transno, std::uint32_t recno);

    std::int64_t m_bankno = 0;
    std::int64_t m_statno = 0;
    struct State; // accounts, statements, categories, the two registers
    std::unique_ptr<State> m_state;
    std::string m_mode;
    std::int64_t m_reconciling = 0; // the statement the reconcile panel works on
    char m_xtype = 'D';
    std::uint32_t m_changing = 0; // record of the transaction being changed
    bool m_filling = false;

    QLabel* m_accountLabel = nullptr;
    QComboBox* m_account = nullptr;
    QLabel* m_balance = nullptr;
    QLabel* m_statementsLabel = nullptr;
    LineList* m_statementList = nullptr;
    QLabel* m_registerLabel = nullptr;
    QLineEdit* m_registerHeader = nullptr;
    LineList* m_registerList = nullptr;
    QLabel* m_registerTotals = nullptr;
    QLabel* m_pendingLabel = nullptr;
    QLineEdit* m_pendingHeader = nullptr;
    LineList* m_pendingList = nullptr;
    QLabel* m_pendingTotals = nullptr;

    QPushButton* m_addDebit = nullptr;
    QPushButton* m_addCredit = nullptr;
    QPushButton* m_change = nullptr;
    QPushButton* m_delete = nullptr;
    QPushButton* m_reconcile = nullptr;
    QPushButton* m_undoAll = nullptr;
    QPushButton* m_close = nullptr;
    QCheckBox* m_balloons = nullptr;
    runtime::ClickLabel* m_flag = nullptr;

    // The entry panel.
    std::vector<QWidget*> m_entryWidgets;
    QLabel* m_entryTitle = nullptr;
    controls::caldatepicker* m_cheqdt = nullptr;
    controls::caldatepicker* m_effdt = nullptr;
    QLineEdit* m_amount = nullptr;
    QLineEdit* m_cheqno = nullptr;
    QComboBox* m_statement = nullptr;
    QTableWidget* m_parts = nullptr;
    QLabel* m_remaining = nullptr;
    QPushButton* m_save = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_addPart = nullptr;
    QPushButton* m_removePart = nullptr;

    // The reconcile panel.
    std::vector<QWidget*> m_reconcileWidgets;
    controls::caldatepicker* m_statdt = nullptr;
    QLineEdit* m_closing = nullptr;
    QLabel* m_computed = nullptr;
    QPushButton* m_doReconcile = nullptr;
    QPushButton* m_cancelReconcile = nullptr;
};

} // namespace cofferly::bs421
