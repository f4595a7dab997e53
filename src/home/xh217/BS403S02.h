#pragma once
// BS403S02: the bank account form. Adds a new account, or changes or deletes
// the account on which `banks` is positioned, on the home screen's open
// tables. The rules and the writes are in BankAccount; this class holds the
// controls, reads them (refusing a number or date field that holds no
// number or date before anything is written), and turns clicks into the
// rules' calls.

#include "runtime/forms/Form.h"

#include <map>
#include <memory>

#include <string>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace cofferly::controls {
class caldatepicker;
}
namespace cofferly::runtime {
class ClickLabel;
}

namespace cofferly::home {

struct AccountEntry;
struct AccountFormState;
class AccountWriter;

class BS403S02 : public runtime::Form {
    Q_OBJECT
public:
    static constexpr const char* kName = "BS403S02";

    // `adding`: a new account; otherwise the current record of `banks`.
    // `canWrite`: the user may change and delete it.
    BS403S02(Session& session, bool adding, bool canWrite, QWidget* parent = nullptr);
    ~BS403S02() override;

    bool adding() const;
    bool canWrite() const;
    const AccountFormState& state() const;
    int datepickerNo() const { return m_datepickerNo; }
    // The writer of this form's changes (tests set its fault seam).
    AccountWriter& writer();

    // --- the buttons' actions, public so tests reach them as a click does
    void add();
    void saveChanges();
    void deleteAccount();
    void setPermissions();
    void clearSafeDate();
    void chooseCurrency(const std::string& code);
    void keepSafeToggled(bool ticked);
    void minus();

    // Reads the fields; false (with the box, the focus on the field) when a
    // number or date field holds no number or date, or a number beyond
    // what the field takes.
    bool readEntry(AccountEntry& entry);

protected:
    void load() override;
    void init() override;
    void gotFocus() override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void languageSwitched() override;

private:
    void buildControls();
    void wireControls();
    void openAdding();
    void openChanging();
    void applyEdition();
    void showEntry(const AccountEntry& e);
    void showSafeDateControls(bool on);
    void focusControl(const std::string& name);
    // The texts that depend on the mode (the captions table marks them as
    // set by the screen), in the language shown.
    void showModeTexts();
    void showReconciled(const QString& text);
    std::string shown(const char* control, const std::string& english);

    // The rules' state lives beside the widgets (held by pointer: the
    // meta-object compiler reads this header and the rules' headers are not
    // for it).
    struct Data;
    std::unique_ptr<Data> m_d;
    AccountFormState& m_state;
    AccountWriter& m_writer;
    std::vector<struct CurrencyRow>& m_currencyRows;
    int m_datepickerNo = 0;
    bool m_filling = false;

    QLabel* m_modemsg = nullptr;
    std::map<std::string, QLineEdit*> m_text; // text and number fields by control name
    QLabel* m_lblLaststatno = nullptr;
    QPushButton* m_minus = nullptr;
    QLineEdit* m_complete = nullptr;
    QCheckBox* m_active = nullptr;
    QComboBox* m_accType = nullptr;
    QLabel* m_lblCurrency = nullptr;
    QComboBox* m_currencies = nullptr;
    QPushButton* m_usd = nullptr;
    QPushButton* m_gbp = nullptr;
    QPushButton* m_eur = nullptr;
    QLabel* m_lblSafe = nullptr;
    controls::caldatepicker* m_safe = nullptr;
    QPushButton* m_clearSafe = nullptr;
    QCheckBox* m_keepsafe = nullptr;
    QCheckBox* m_useRef = nullptr;
    QLabel* m_readOnly = nullptr;
    QPushButton* m_setPriv = nullptr;
    QPushButton* m_add = nullptr;
    QPushButton* m_change = nullptr;
    QPushButton* m_delete = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_help = nullptr;
    QCheckBox* m_balloons = nullptr;
    runtime::ClickLabel* m_ugLink = nullptr;
    runtime::ClickLabel* m_flag = nullptr;
};

} // namespace cofferly::home
