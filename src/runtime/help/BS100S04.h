#pragma once
// BS100S04, the user-guide options screen: which copy of the user guide the
// links open (online "R" or local "L", stored in the user's `userpref` row)
// and where the local copy lives (`uglocpath`, stored in `syspaths`).

#include "runtime/forms/Form.h"

class QLineEdit;
class QPushButton;

namespace cofferly::runtime {

class OptionGroup;

class UserGuideOptionsScreen : public Form {
    Q_OBJECT
public:
    static constexpr const char* kName = "BS100S04";

    explicit UserGuideOptionsScreen(Session& session, QWidget* parent = nullptr);

    // Button actions, public for tests.
    void saveSetting();              // cmdChange
    void getFolder();                // GetUGdir
    void saveLocation();             // cmdChangeLUG
    void openHelp(const char* code); // cmdHELP / cmdHelp2

protected:
    void load() override;
    void init() override;

private:
    OptionGroup* m_og1;
    QLineEdit* m_ugPath;
    QPushButton* m_changeLug;
};

} // namespace cofferly::runtime
