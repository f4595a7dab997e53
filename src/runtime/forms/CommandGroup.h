#pragma once
// CommandGroup: a group of push buttons that answers with the number of the
// button pressed. The font walk enters it as it enters an option group;
// caption translation does not (its buttons keep their captions in both
// languages). Its buttons are its direct children, in the order added; the
// group itself has no caption and no font of its own.

#include <QWidget>

#include <vector>

class QPushButton;

namespace cofferly::runtime {

class CommandGroup : public QWidget {
    Q_OBJECT
public:
    explicit CommandGroup(QWidget* parent = nullptr, Qt::Orientation orientation = Qt::Horizontal);

    // Adds a button named `name` with `caption`; its number is its position.
    QPushButton* addButton(const QString& name, const QString& caption);
    const std::vector<QPushButton*>& buttons() const { return m_buttons; }

    // 1-based number of the button pressed last, 0 before any.
    int value() const { return m_value; }

signals:
    void clicked(int value);

private:
    std::vector<QPushButton*> m_buttons;
    int m_value = 0;
};

} // namespace cofferly::runtime
