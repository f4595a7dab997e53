/*
 * Builds a row or column of push buttons and reports presses by the button's number, counted from
 * 1 in the order added.
 */
#include "runtime/forms/CommandGroup.h"

#include <QBoxLayout>
#include <QPushButton>

namespace cofferly::runtime {

CommandGroup::CommandGroup(QWidget* parent, Qt::Orientation orientation) : QWidget(parent) {
    auto* layout = new QBoxLayout(
        orientation == Qt::Horizontal ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom, this);
    layout->setContentsMargins(2, 2, 2, 2);
}

QPushButton* CommandGroup::addButton(const QString& name, const QString& caption) {
    auto* b = new QPushButton(caption, this);
    b->setObjectName(name);
    m_buttons.push_back(b);
    const int number = static_cast<int>(m_buttons.size());
    connect(b, &QPushButton::clicked, this, [this, number] {
        // Stored before the signal goes out, so a slot that calls value() reads the new number.
        m_value = number;
        emit clicked(number);
    });
    layout()->addWidget(b);
    return b;
}

} // namespace cofferly::runtime
