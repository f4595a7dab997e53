/*
 * Turns a left release into clicked and a right one into rightClicked with the global position,
 * then lets QLabel handle the event too.
 */
#include "runtime/forms/ClickLabel.h"

#include <QMouseEvent>

namespace cofferly::runtime {

ClickLabel::ClickLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {
    setCursor(Qt::PointingHandCursor);
}

void ClickLabel::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton)
        emit clicked();
    else if (e->button() == Qt::RightButton)
        emit rightClicked(e->globalPosition().toPoint());
    QLabel::mouseReleaseEvent(e);
}

} // namespace cofferly::runtime
