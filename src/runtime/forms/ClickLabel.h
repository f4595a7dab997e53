#pragma once
// ClickLabel: a label that answers clicks, as the suite's link labels
// ("User Guide (for this screen)") and the language flag do.

#include <QLabel>
#include <QMouseEvent>

namespace cofferly::runtime {

class ClickLabel : public QLabel {
    Q_OBJECT
public:
    explicit ClickLabel(const QString& text = {}, QWidget* parent = nullptr)
        : QLabel(text, parent) {
        setCursor(Qt::PointingHandCursor);
    }

signals:
    void clicked();
    void rightClicked(const QPoint& globalPos);

protected:
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton)
            emit clicked();
        else if (e->button() == Qt::RightButton)
            emit rightClicked(e->globalPosition().toPoint());
        QLabel::mouseReleaseEvent(e);
    }
};

} // namespace cofferly::runtime
