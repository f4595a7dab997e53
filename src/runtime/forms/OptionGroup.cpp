/*
 * Numbers radio buttons from 1 in the order they are added and reports the checked one through
 * value and valueChanged.
 */
#include "runtime/forms/OptionGroup.h"

#include <QButtonGroup>
#include <QRadioButton>
#include <QVBoxLayout>

namespace cofferly::runtime {

OptionGroup::OptionGroup(QWidget* parent) : QWidget(parent), m_group(new QButtonGroup(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    connect(m_group, &QButtonGroup::idToggled, this, [this](int id, bool on) {
        // Changing the choice toggles two buttons, one off and one on. Only the one going on is
        // reported, so clearing the group emits nothing.
        if (on)
            emit valueChanged(id);
    });
}

QRadioButton* OptionGroup::addButton(const QString& name, const QString& caption) {
    auto* b = new QRadioButton(caption, this);
    b->setObjectName(name);
    m_buttons.push_back(b);
    // Taken after push_back, so the first id is 1, matching the `n - 1` in setValue.
    m_group->addButton(b, static_cast<int>(m_buttons.size()));
    layout()->addWidget(b);
    return b;
}

int OptionGroup::value() const {
    const int id = m_group->checkedId();
    // checkedId returns -1 when no button is checked.
    return id < 0 ? 0 : id;
}

void OptionGroup::setValue(int n) {
    if (n >= 1 && n <= static_cast<int>(m_buttons.size())) {
        m_buttons[static_cast<std::size_t>(n - 1)]->setChecked(true);
        return;
    }
    // No button: uncheck all, which an exclusive group only allows when
    // exclusivity is lifted for the moment.
    m_group->setExclusive(false);
    for (auto* b : m_buttons)
        b->setChecked(false);
    m_group->setExclusive(true);
}

} // namespace cofferly::runtime
