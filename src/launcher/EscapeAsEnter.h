#pragma once
// The global key mapping that the data-driven menu bar installs: from then on
// Escape anywhere in the application acts as Enter (a box's default button,
// a list's choice), for the rest of the run. Open menus are left alone:
// there Escape still closes the menu without choosing a bar.

#include <QObject>

namespace cofferly::launcher {

class EscapeAsEnter : public QObject {
    Q_OBJECT
public:
    // Installs the mapping once on the application; the object lives with
    // `owner` (the main window: the run), or with the application when null.
    // Returns the mapping in force.
    static EscapeAsEnter* install(QObject* owner);
    static bool installed();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    explicit EscapeAsEnter(QObject* parent);
};

} // namespace cofferly::launcher
