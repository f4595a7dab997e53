#pragma once
// The program-selection screen as far as this build has it: a plain screen
// under the real one's name ("MAINFORM" tree view, "MUSCREN4" classic) that
// loads, registers and makes itself `objmainform` as the real screens do,
// and shows who is signed in and which data folder is open.

#include "runtime/forms/Form.h"

class QLabel;

namespace cofferly::launcher {

class SelectionPlaceholder : public runtime::Form {
    Q_OBJECT
public:
    SelectionPlaceholder(Session& session, bool classic, QWidget* parent = nullptr);

    bool classic() const { return m_classic; }
    // The information box's text.
    QString infoText() const;

protected:
    void load() override;
    void init() override;
    // First activation of the run (`pufirstcycle`): the main window goes back
    // to its saved size and position. The selection screen never cuts the
    // registry back: the module screens stay open behind it.
    void gotFocus() override;

private:
    bool m_classic;
    QLabel* m_info = nullptr;
};

} // namespace cofferly::launcher
