#pragma once
// MUSCREEN: the start-up failure screen, shown instead of a program-selection
// screen when the start-up could not open its settings. It fills the main
// window, cannot be closed by the user, and offers only Exit, which ends the
// program without the shutdown procedure.

#include "runtime/forms/Form.h"

#include <string>

class QPushButton;
class QTextBrowser;

namespace cofferly::launcher {

// The maker's name and support address are settings of the build.
struct SupportContact {
    std::string maker;
    std::string email;
    static SupportContact fromBuild();
};

class FailureScreen : public runtime::Form {
    Q_OBJECT
public:
    FailureScreen(Session& session, double osVersion,
                  SupportContact contact = SupportContact::fromBuild(), QWidget* parent = nullptr);

    // The message box's text, line by line as the screen shows it.
    static std::string messageText(const SupportContact& contact);
    double osVersion() const { return m_osVersion; }

    // Exit: close, remove the shutdown hook, quit.
    void exitProgram();

protected:
    void load() override;
    void init() override;
    void closeEvent(QCloseEvent* e) override;

private:
    double m_osVersion;
    SupportContact m_contact;
    QTextBrowser* m_mesage = nullptr;
    QPushButton* m_quit = nullptr;
    bool m_exiting = false;
};

} // namespace cofferly::launcher
