#include "launcher/Backdrop.h"

#include <QEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTimer>

namespace cofferly::launcher {

namespace {

class BackdropKeeper : public QObject {
public:
    BackdropKeeper(QMdiSubWindow* sub, QMdiArea* area) : QObject(sub), m_sub(sub), m_area(area) {
        area->viewport()->installEventFilter(this);
        connect(area, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* w) {
            if (w != m_sub)
                return;
            // The workspace raises the window it activates; the backdrop goes
            // back behind the others once that is done.
            QTimer::singleShot(0, m_sub, [sub = m_sub] {
                if (sub)
                    sub->lower();
            });
        });
        fit();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() == QEvent::Resize && m_area && watched == m_area->viewport())
            fit();
        return QObject::eventFilter(watched, e);
    }

private:
    // The workspace's size, but never below what the screen needs: a main
    // window made smaller than that scrolls the screen instead of
    // squeezing its controls over each other.
    void fit() {
        if (!m_sub || !m_area)
            return;
        const QSize need = m_sub->minimumSizeHint();
        const QSize have = m_area->viewport()->size();
        m_sub->setGeometry(QRect(QPoint(0, 0), have.expandedTo(need)));
    }

    QPointer<QMdiSubWindow> m_sub;
    QPointer<QMdiArea> m_area;
};

} // namespace

void makeBackdrop(QMdiSubWindow* sub) {
    if (!sub || !sub->mdiArea())
        return;
    sub->setWindowFlags(Qt::SubWindow | Qt::FramelessWindowHint);
    sub->mdiArea()->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    sub->mdiArea()->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    sub->showNormal();
    new BackdropKeeper(sub, sub->mdiArea());
    sub->lower();
}

} // namespace cofferly::launcher
