#pragma once
// BS403S04: the permissions of every database user on one account, opened
// from the bank account form's "Set Permissions". The rules and the saving
// live in AccountPermissions; this screen copies its state to the widgets
// and turns clicks into its operations.
//
// Opening it (the caller's side):
//   - `banks` is on the account and the session variable `bankno` holds
//     its number; `banks`, `wsecfile` and `wsecuser` are open (the screen
//     opens the three from `fipath` itself when they are not);
//   - the caller shades itself and notes what it is doing, then
//       runtime::openScreen(new home::BS403S04(session, canWrite));
//     the call returns at once (modeless).
// When it closes it has written `pshowballoons` and its geometry; every
// save was written at once. `banks` is left on the account (its `usercd`
// may have changed), `wsecfile` in `username` order, `wsecuser` in `BxUCD`.

#include "runtime/forms/Form.h"

#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace cofferly::runtime {
class ClickLabel;
}

namespace cofferly::home {

class AccountPermissions;

inline constexpr const char* kPermissionsCaption =
    "Working with Permissions for Bank Accounts - BS403S04";

class BS403S04 : public runtime::Form {
    Q_OBJECT
public:
    // `canrite`: the signed-in user may change this account.
    BS403S04(Session& session, bool canrite, QWidget* parent = nullptr);
    ~BS403S04() override;

    bool canWrite() const { return m_canWrite; }
    // Null before the screen has started.
    AccountPermissions* permissions() const { return m_logic.get(); }

    // The controls' actions, public so that tests reach them as a click does.
    void chooseRow(int row); // 1-based
    void save();             // "Save Changes"
    void showHelp();         // "Help"
    // The grey picture over the editing controls is up.
    bool editShadeShown() const;

protected:
    void load() override;
    void init() override;
    void gotFocus() override;
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void buildControls();
    void wireControls();
    void showList();
    void showBoxes();
    void setEditing(bool on);
    void editShade(bool cover);
    void applyFixedPitch();

    bool m_canWrite;
    std::unique_ptr<AccountPermissions> m_logic;
    bool m_filling = false;

    QLineEdit* m_bankDesc = nullptr;
    QLineEdit* m_owner = nullptr;
    QListWidget* m_users = nullptr;
    QLabel* m_hintLabel = nullptr;
    QLineEdit* m_userName = nullptr;
    QCheckBox* m_read = nullptr;
    QCheckBox* m_write = nullptr;
    QCheckBox* m_override = nullptr;
    QCheckBox* m_transfers = nullptr;
    QCheckBox* m_ownerBox = nullptr;
    QPushButton* m_change = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_help = nullptr;
    QCheckBox* m_balloons = nullptr;
    runtime::ClickLabel* m_ugLink = nullptr;
    runtime::ClickLabel* m_flag = nullptr;
    QLabel* m_editShade = nullptr;
};

} // namespace cofferly::home
