#pragma once
// MUSCREN4, the classic program-selection screen: one button per program
// module under headings, the data source, profile and database user, the
// language flag, the user-guide link, the help-balloon and program-name
// switches, the menu version and Exit. It fills the main window and stays
// behind the module screens for the whole run; with click-out on, a click on
// it ends the running module.

#include "launcher/ProgramNames.h"
#include "runtime/forms/Form.h"

#include <string>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace cofferly::runtime {
class ClickLabel;
}

namespace cofferly::launcher {

// A module button: its name, its caption as designed, the program it starts
// and whether the screen is shaded first.
struct ModuleButton {
    const char* name;
    const char* caption;
    const char* code;
    bool shade;
};

// The fourteen module buttons in the order they stand on the screen.
const std::vector<ModuleButton>& classicModuleButtons();

class ClassicScreen : public runtime::Form {
    Q_OBJECT
public:
    explicit ClassicScreen(Session& session, QWidget* parent = nullptr);

    // The program-name switch (`chkProgNames`'s click): `puprgnams` takes
    // `on` for the rest of the run and the buttons show full or short captions.
    void setProgramNames(bool on);
    // A module button's click (public for tests and keyboard handling).
    void startModule(const ModuleButton& button);
    // `progended`: the running module ends (the registry walk of a module
    // start, then the error trap goes). Returns false when the user kept
    // pending changes.
    bool progended();

    QPushButton* button(const std::string& name) const;
    const std::vector<ButtonName>& buttonList() const { return m_bunames; }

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
    void fillInformation();

    std::vector<ButtonName> m_bunames;
    std::vector<QPushButton*> m_moduleButtons;
    QPushButton* m_menuVersion = nullptr;
    QPushButton* m_quit = nullptr;
    QCheckBox* m_balloons = nullptr;
    QCheckBox* m_progNames = nullptr;
    QLineEdit* m_dbname = nullptr;
    QLineEdit* m_username = nullptr;
    QLineEdit* m_dbUsername = nullptr;
    runtime::ClickLabel* m_flag = nullptr;
    runtime::ClickLabel* m_ugLink = nullptr;
    QLabel* m_hypUG = nullptr;
};

} // namespace cofferly::launcher
