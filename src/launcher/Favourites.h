#pragma once
// MAINFRM2: the favourites screen, opened by the tree-view screen's Choose.
// Lists every heading and program of nodefile with its favourite mark; a
// double-click (or Enter) on a program switches its favourite flag, "Show
// Program Names" switches the program codes of every node. When it closes it
// brings every heading's favourite flag in line with its programs; the
// tree-view screen rebuilds its tree when it regains the focus.

#include "launcher/FavouriteNodes.h"
#include "runtime/forms/Form.h"

#include <vector>

class QCheckBox;
class QLabel;
class QListWidget;
class QPushButton;

namespace cofferly::runtime {
class ClickLabel;
}

namespace cofferly::launcher {

inline constexpr const char* kRenameText =
    "Programs can be renamed using the translation programs.\n\n"
    "Click the Translate tab on the Main Menu\n"
    "Use the program BS447 (Menu Options)";

class FavouritesForm : public runtime::Form {
    Q_OBJECT
public:
    static constexpr const char* kName = "MAINFRM2";

    explicit FavouritesForm(Session& session, QWidget* parent = nullptr);

    const std::vector<NodeRow>& nodes() const { return m_nodes; }
    QListWidget* list() const { return m_list; }

    // The list's double-click on row `row` (0-based; -1 or beyond: nothing).
    void toggleRow(int row);
    // The list's right-click on row `row`: the shortcut menu.
    void rowMenu(int row, const QPoint& globalPos);
    void showProgramNames(bool on);
    void rename();

protected:
    void load() override;
    void init() override;
    void destroyForm() override;
    void languageSwitched() override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void fillList();
    void showLines();

    std::vector<NodeRow> m_nodes;
    QLabel* m_info = nullptr;
    QListWidget* m_list = nullptr;
    QCheckBox* m_progNames = nullptr;
    QPushButton* m_rename = nullptr;
    QPushButton* m_close = nullptr;
    runtime::ClickLabel* m_flag = nullptr;
};

} // namespace cofferly::launcher
