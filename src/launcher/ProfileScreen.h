#pragma once
// BS000S07, "Choose Preferences": the profile selection screen of the
// start-up, modal. Its logic is ProfileChoice.

#include "launcher/ProfileChoice.h"
#include "runtime/forms/Form.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace cofferly::launcher {

class ProfileScreen : public runtime::Form {
    Q_OBJECT
public:
    explicit ProfileScreen(Session& session, QWidget* parent = nullptr);

    ProfileChoice& choice() { return m_choice; }
    // Shows the screen modal and waits until it closes. Returns true when
    // the user chose OK.
    bool exec();
    bool accepted() const { return m_accepted; }

protected:
    void load() override;
    void init() override;
    // The screen is modal and short-lived: it takes no part in the open-form
    // registry and keeps no saved geometry (it is centred each time).
    void gotFocus() override {}
    void destroyForm() override {}
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void showChoice();
    void applyLanguage(bool other);
    void onOk();

    ProfileChoice m_choice;
    QComboBox* m_list = nullptr;
    QLineEdit* m_fontName = nullptr;
    QLineEdit* m_fontSize = nullptr;
    QLineEdit* m_fontBold = nullptr;
    QLabel* m_flag = nullptr;
    QPushButton* m_ok = nullptr;
    bool m_accepted = false;
    bool m_filling = false;
};

} // namespace cofferly::launcher
