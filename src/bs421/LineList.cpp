#include "bs421/LineList.h"

#include <QLineEdit>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>

namespace cofferly::bs421 {

namespace {
// The left text margin of a header: where a list item starts its text.
constexpr int kHeaderMargin = 2;
} // namespace

LineList::LineList(QWidget* parent) : QListWidget(parent) {
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformItemSizes(true);
    // Lines are columns: scrolled sideways, never cut with an ellipsis.
    setTextElideMode(Qt::ElideNone);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setMinimumHeight(48);
}

int LineList::charsWidth(int chars) const {
    // Frame, the vertical scroll bar and the item's own margins.
    const int extra = 2 * frameWidth() + style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 8;
    return fontMetrics().horizontalAdvance(QString(chars, u'M')) + extra;
}

void LineList::setLineChars(int wanted, int least) {
    m_wantedChars = wanted;
    setMinimumWidth(charsWidth(least));
    updateGeometry();
}

void LineList::scrollWith(QLineEdit* header) {
    header->setTextMargins(kHeaderMargin, 0, 0, 0);
    // The lines move left by the scrolled pixels; so does the header's text
    // (a negative margin starts it left of the header's edge, cut there).
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, header, [header](int offset) {
        header->setTextMargins(kHeaderMargin - offset, 0, 0, 0);
        header->setCursorPosition(0);
    });
}

QSize LineList::sizeHint() const {
    QSize hint = QListWidget::sizeHint();
    if (m_wantedChars > 0)
        hint.setWidth(std::max(minimumWidth(), charsWidth(m_wantedChars)));
    return hint;
}

} // namespace cofferly::bs421
