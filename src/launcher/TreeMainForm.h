#pragma once
// MAINFORM: the tree-view program-selection screen. It fills the main
// window, frameless and maximized, and stays behind the module screens for
// the whole run: the favourites tree (a click on a program starts it), the
// start-up picture with its three buttons, who is signed in and which data
// folder is open, Choose (the favourites screen MAINFRM2), Home, the
// language flag, the user-guide link, the balloon switch and Exit.
//
// Keyboard: Tab walks tree, Choose, Home, the picture buttons, the flag, the
// user-guide link, the balloon switch and Exit; the arrows move in the tree;
// Enter starts the program of the current node and presses a focused button
// (Space or Enter on the flag or the link is a click).

#include "launcher/StartupPictures.h"
#include "runtime/forms/Form.h"

#include <string>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace cofferly::runtime {
class ClickLabel;
}

namespace cofferly::launcher {

class TreeMainForm : public runtime::Form {
    Q_OBJECT
public:
    static constexpr const char* kName = "MAINFORM";

    explicit TreeMainForm(Session& session, QWidget* parent = nullptr);

    // --- screen properties
    bool choosing() const { return m_choosing; }
    const std::string& picname() const { return m_picname; }
    bool opaqueInfo() const { return m_obackstyle; }
    StartupPictures& pictures() { return m_pictures; }

    // refreshNodes: the favourites tree from nodefile.
    void refreshNodes();
    // The tree's click on the selected node (none selected: nothing).
    void treeClick();
    // The buttons, public for the menus and tests.
    void choose();
    void home();
    void exitProgram();
    void changeImage(const std::string& action);
    void pictureClick();

    QTreeWidget* tree() const { return m_tree; }
    // The node of `key`, null when the tree has none.
    QTreeWidgetItem* node(const std::string& key) const;
    // Whether the picture area shows the screen's own default picture.
    bool showsDefaultPicture() const { return m_defaultShown; }

protected:
    void load() override;
    void init() override;
    void gotFocus() override;
    void destroyForm() override;
    void languageSwitched() override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void fillInformation();
    void buildControls();
    void showPicture(const std::string& path);
    // The shown picture scaled anew to the picture area's size, once the
    // events of the moment have been dealt with (or at the next paint).
    void schedulePictureFit();
    void fitPicture();
    void setInfoBackground(bool opaque);

    StartupPictures m_pictures;
    std::string m_picname;
    bool m_choosing = false;
    bool m_obackstyle = false; // remembered style of the three boxes: opaque
    bool m_defaultShown = true;
    // The picture area was resized and the picture is not yet scaled to it.
    bool m_fitPending = false;
    bool m_fitPosted = false; // a fit waits in the event queue
    // The area holds a quick stand-in scaled while it was off screen.
    bool m_standIn = false;

    QLabel* m_label1 = nullptr;
    QTreeWidget* m_tree = nullptr;
    QPushButton* m_choose = nullptr;
    QPushButton* m_home = nullptr;
    runtime::ClickLabel* m_image = nullptr;
    QLabel* m_label2 = nullptr;
    QPushButton* m_prev = nullptr;
    QPushButton* m_next = nullptr;
    QPushButton* m_set = nullptr;
    QLineEdit* m_dbname = nullptr;
    QLineEdit* m_username = nullptr;
    QLineEdit* m_dbUsername = nullptr;
    runtime::ClickLabel* m_flag = nullptr;
    runtime::ClickLabel* m_ugLink = nullptr;
    QPushButton* m_hypUG = nullptr;
    QCheckBox* m_balloons = nullptr;
    QPushButton* m_quit = nullptr;
    QLabel* m_product = nullptr;
};

} // namespace cofferly::launcher
