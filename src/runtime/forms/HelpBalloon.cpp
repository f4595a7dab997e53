/*
 * Works out where a speech bubble goes beside a control and draws it there. decode turns a code
 * into a pointer corner and a position, fitted adapts both to the bounds, and place stores the
 * result, so the corner, the position and movedUp must agree. layoutParts then mirrors the one
 * drawn picture to the stored corner, on each placement and each resize.
 */
#include "runtime/forms/HelpBalloon.h"

#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>

#include <algorithm>

namespace cofferly::runtime {

namespace {

// Offsets of the parts from the picture's top (pixels).
constexpr int kShapeTopClass = 18;
constexpr int kTextTopClass = 28;
constexpr int kShapeTopUp = 10;
// Each text top lies 10 below its shape top, so both parts move up by the same 8 pixels.
constexpr int kTextTopUp = 20;
constexpr int kMargin = 10;

} // namespace

// The balloon extends away from its pointer corner. For a control at (100, 50) sized 80 by 20 and
// a balloon of 220 by 96, "BR" gives (-120, -46) and the default gives (180, 70). "BLL" and "TLL"
// align the left edges, "TRT" the tops. Left plus width is used because QRect::right() is one
// pixel less.
BalloonPlacement BalloonPlacement::decode(std::string_view code, const QRect& c,
                                          const QSize& size) {
    BalloonPlacement p;
    const int bw = size.width();
    const int bh = size.height();
    if (code == "BR") {
        p = {PointerCorner::BottomRight, QPoint(c.left() - bw, c.top() - bh), true};
    } else if (code == "BL") {
        p = {PointerCorner::BottomLeft, QPoint(c.left() + c.width(), c.top() - bh), true};
    } else if (code == "BLL") {
        p = {PointerCorner::BottomLeft, QPoint(c.left(), c.top() - bh), true};
    } else if (code == "TR") {
        p = {PointerCorner::TopRight, QPoint(c.left() - bw, c.top() + c.height()), false};
    } else if (code == "TRT") {
        p = {PointerCorner::TopRight, QPoint(c.left() - bw, c.top()), false};
    } else if (code == "TLL") {
        p = {PointerCorner::TopLeft, QPoint(c.left(), c.top() + c.height()), false};
    } else {
        p = {PointerCorner::TopLeft, QPoint(c.left() + c.width(), c.top() + c.height()), false};
    }
    return p;
}

BalloonPlacement BalloonPlacement::fitted(std::string_view code, const QRect& c, const QSize& size,
                                          const QRect& bounds) {
    BalloonPlacement p = decode(code, c, size);
    const int bw = size.width();
    const int bh = size.height();
    const auto fitsAcross = [&](int left) {
        // QRect's right and bottom are the last pixels inside, hence the - 1.
        return left >= bounds.left() && left + bw - 1 <= bounds.right();
    };
    const auto fitsDown = [&](int top) {
        return top >= bounds.top() && top + bh - 1 <= bounds.bottom();
    };
    // Mirrored about the control's middle: [l, l + bw) becomes
    // [2 * middle - l - bw, 2 * middle - l).
    const int across = 2 * c.left() + c.width() - p.topLeft.x() - bw;
    // Mirrors only when the other side has room; otherwise position and corner stay as decoded,
    // for the clamp below.
    if (!fitsAcross(p.topLeft.x()) && fitsAcross(across)) {
        p.topLeft.setX(across);
        switch (p.corner) {
        case PointerCorner::TopLeft:
            p.corner = PointerCorner::TopRight;
            break;
        case PointerCorner::TopRight:
            p.corner = PointerCorner::TopLeft;
            break;
        case PointerCorner::BottomLeft:
            p.corner = PointerCorner::BottomRight;
            break;
        case PointerCorner::BottomRight:
            p.corner = PointerCorner::BottomLeft;
            break;
        }
    }
    const int down = 2 * c.top() + c.height() - p.topLeft.y() - bh;
    if (!fitsDown(p.topLeft.y()) && fitsDown(down)) {
        p.topLeft.setY(down);
        switch (p.corner) {
        case PointerCorner::TopLeft:
            p.corner = PointerCorner::BottomLeft;
            break;
        case PointerCorner::TopRight:
            p.corner = PointerCorner::BottomRight;
            break;
        case PointerCorner::BottomLeft:
            p.corner = PointerCorner::TopLeft;
            break;
        case PointerCorner::BottomRight:
            p.corner = PointerCorner::TopRight;
            break;
        }
        // The pointer has changed between top and bottom, so the flag must follow, or layoutParts
        // would lay the parts into the pointer band.
        p.movedUp = !p.movedUp;
    }
    // Neither side fits (a balloon wider than the room beside the control):
    // inside as far as it goes, the left and top edges kept in view first.
    p.topLeft.setX(std::max(bounds.left(), std::min(p.topLeft.x(), bounds.right() + 1 - bw)));
    p.topLeft.setY(std::max(bounds.top(), std::min(p.topLeft.y(), bounds.bottom() + 1 - bh)));
    return p;
}

HelpBalloon::HelpBalloon(QWidget* parent)
    : QWidget(parent), m_image(new QLabel(this)), m_text(new QPlainTextEdit(this)),
      m_shape(new QFrame(this)) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_image->setObjectName(QStringLiteral("image1"));
    m_image->setScaledContents(true);
    m_shape->setObjectName(QStringLiteral("shape1"));
    m_shape->setFrameShape(QFrame::NoFrame);
    m_text->setObjectName(QStringLiteral("balloontxt"));
    m_text->setReadOnly(true);
    m_text->setFrameShape(QFrame::NoFrame);
    m_text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_text->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The text box lies over the picture, so its background must let the bubble show through.
    m_text->setStyleSheet(QStringLiteral("background: transparent; color: #202020;"));
    m_text->viewport()->setAutoFillBackground(false);
    resize(kWidth, kHeight);
    hide();
}

QImage HelpBalloon::drawBubble(const QSize& size) {
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // Leaves room for the pen of 1.5: at a width of 220 the right edge runs at 218.5 and its line
    // reaches 219.25.
    const qreal w = size.width() - 1.5;
    const qreal h = size.height() - 1.5;
    const qreal top = kPointer;
    const qreal r = 10;
    // Body with a pointer rising from its top edge to the top-left corner.
    QPainterPath path;
    path.moveTo(1, 1);    // the pointer's tip
    path.lineTo(34, top); // down to the body's top edge
    path.lineTo(w - r, top);
    // Angles run counter-clockwise from three o'clock, so each sweep of -90 turns a corner
    // clockwise, here from the top edge into the right one.
    path.arcTo(w - 2 * r, top, 2 * r, 2 * r, 90, -90);
    path.lineTo(w, h - r);
    path.arcTo(w - 2 * r, h - 2 * r, 2 * r, 2 * r, 0, -90);
    path.lineTo(1 + r, h);
    path.arcTo(1, h - 2 * r, 2 * r, 2 * r, 270, -90);
    // Stops 12 below the body's top; closing the path draws the pointer's outer side straight up
    // to its tip.
    path.lineTo(1, top + 12);
    path.closeSubpath();
    QLinearGradient fill(0, top, 0, h);
    fill.setColorAt(0, QColor(255, 255, 225));
    fill.setColorAt(1, QColor(250, 240, 180));
    p.setBrush(fill);
    p.setPen(QPen(QColor(120, 110, 60), 1.5));
    p.drawPath(path);
    return img;
}

// Corner and flag are stored before layoutParts reads them. The explicit call is needed because a
// move alone sends no resize event.
void HelpBalloon::place(const BalloonPlacement& pl) {
    m_corner = pl.corner;
    m_movedUp = pl.movedUp;
    move(pl.topLeft);
    layoutParts();
}

void HelpBalloon::setText(const QString& text) {
    m_text->setPlainText(text);
}

QString HelpBalloon::text() const {
    return m_text->toPlainText();
}

void HelpBalloon::resizeEvent(QResizeEvent* e) {
    layoutParts();
    QWidget::resizeEvent(e);
}

void HelpBalloon::layoutParts() {
    const bool horizontal =
        m_corner == PointerCorner::TopRight || m_corner == PointerCorner::BottomRight;
    const bool vertical =
        m_corner == PointerCorner::BottomLeft || m_corner == PointerCorner::BottomRight;
    // Rotating by 180 degrees is mirroring both ways.
    m_image->setPixmap(QPixmap::fromImage(drawBubble(size()).mirrored(horizontal, vertical)));
    m_image->setGeometry(0, 0, width(), height());
    const int shapeTop = m_movedUp ? kShapeTopUp : kShapeTopClass;
    const int textTop = m_movedUp ? kTextTopUp : kTextTopClass;
    // At a height of 96 the body is 80, so the text box is 60 high; moved up to 20, it ends at 80,
    // where the pointer band begins.
    const int bodyHeight = height() - kPointer;
    m_shape->setGeometry(kMargin / 2, shapeTop, width() - kMargin, bodyHeight - 16);
    m_text->setGeometry(kMargin, textTop, width() - 2 * kMargin, bodyHeight - 20);
    // The picture covers the whole widget and must stay beneath the text and shape.
    m_image->lower();
}

} // namespace cofferly::runtime
