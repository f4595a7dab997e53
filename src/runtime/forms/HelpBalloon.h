#pragma once
// HelpBalloon: the speech-bubble container a screen shows beside a control.
//
// The bubble picture is drawn once with its pointer at the top-left corner
// (`image1`); the other placements mirror it. `balloontxt` holds the text,
// `shape1` is the bubble body's inner outline. With the pointer at the top
// the body starts below it (class layout: shape at +18, text at +28); with
// the pointer at the bottom both move up (shape at +10, text at +20).
//
// The balloon never takes the mouse, so the control under it keeps its
// enter and leave events.

#include <QWidget>

#include <string>
#include <string_view>

class QFrame;
class QLabel;
class QPlainTextEdit;

namespace cofferly::runtime {

enum class PointerCorner { TopLeft, TopRight, BottomLeft, BottomRight };

// A placement code decoded: where the pointer is, and the balloon's top-left
// corner for a control at `controlRect` with a balloon of `size`.
struct BalloonPlacement {
    PointerCorner corner = PointerCorner::TopLeft;
    QPoint topLeft;
    bool movedUp = false; // text box and shape moved up into the body

    // "BR", "BL", "BLL", "TR", "TRT", "TLL"; anything else is "TL".
    static BalloonPlacement decode(std::string_view code, const QRect& controlRect,
                                   const QSize& size);
    // As decode, kept inside `bounds` (the screen the balloon is shown on):
    // a balloon that would stick out on the right or left is mirrored to the
    // control's other side (pointer corner mirrored too), one that would
    // stick out above or below is mirrored to its other edge; what still
    // does not fit is pushed inside.
    static BalloonPlacement fitted(std::string_view code, const QRect& controlRect,
                                   const QSize& size, const QRect& bounds);
};

class HelpBalloon : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 220;
    static constexpr int kHeight = 96;
    static constexpr int kPointer = 16; // height of the pointer band

    explicit HelpBalloon(QWidget* parent = nullptr);

    // Mirrors the picture for `p.corner`, moves the balloon to `p.topLeft`
    // and lays out the text box and shape.
    void place(const BalloonPlacement& p);
    void setText(const QString& text);
    QString text() const;
    PointerCorner corner() const { return m_corner; }

    QLabel* image1() const { return m_image; }
    QPlainTextEdit* balloontxt() const { return m_text; }
    QFrame* shape1() const { return m_shape; }

    // The bubble as drawn (pointer top-left) at `size`.
    static QImage drawBubble(const QSize& size);

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void layoutParts();

    QLabel* m_image;
    QPlainTextEdit* m_text;
    QFrame* m_shape;
    PointerCorner m_corner = PointerCorner::TopLeft;
    bool m_movedUp = false;
};

// The balloon class by its library name; the bottom-pointer class of the
// library is not needed, its placements are this one mirrored.
using HelpBalloonTL = HelpBalloon;

} // namespace cofferly::runtime
