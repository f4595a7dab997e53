#pragma once
// ClickLabel: a label that answers clicks, as the suite's link labels
// ("User Guide (for this screen)") and the language flag do.

#include <QLabel>

namespace cofferly::runtime {

class ClickLabel : public QLabel {
    Q_OBJECT
public:
    explicit ClickLabel(const QString& text = {}, QWidget* parent = nullptr);

signals:
    void clicked();
    void rightClicked(const QPoint& globalPos);

protected:
    void mouseReleaseEvent(QMouseEvent* e) override;
};

} // namespace cofferly::runtime
