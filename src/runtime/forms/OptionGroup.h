#pragma once
// OptionGroup: a group of radio buttons with a 1-based value, the container
// that caption translation and the font walk enter besides page frames. Its
// buttons are its direct children, in the order they were added; the group
// itself has no caption and no font of its own (its buttons carry them).

#include <QWidget>

#include <vector>

class QButtonGroup;
class QRadioButton;

namespace cofferly::runtime {

class OptionGroup : public QWidget {
    Q_OBJECT
public:
    explicit OptionGroup(QWidget* parent = nullptr);

    // Adds a button named `name` with `caption`; its number is its position.
    QRadioButton* addButton(const QString& name, const QString& caption);
    const std::vector<QRadioButton*>& buttons() const { return m_buttons; }

    // 1-based number of the checked button, 0 when none is checked.
    int value() const;
    void setValue(int n);

signals:
    void valueChanged(int value);

private:
    QButtonGroup* m_group;
    std::vector<QRadioButton*> m_buttons;
};

} // namespace cofferly::runtime
