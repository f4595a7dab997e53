#pragma once
// A list of lines built by character position (the register's fixed-pitch
// columns). It would be as wide as its lines, gives that up when the screen
// is narrower and scrolls sideways instead, so that the lines never make the
// screen wider than the main window; the column header above it scrolls
// with it.

#include <QListWidget>

class QLineEdit;

namespace cofferly::bs421 {

class LineList : public QListWidget {
public:
    explicit LineList(QWidget* parent);

    // The wanted and the least width, in characters of the list's font.
    void setLineChars(int wanted, int least);
    // Keeps `header`'s text over the lines' columns while the list scrolls.
    void scrollWith(QLineEdit* header);

    QSize sizeHint() const override;

private:
    int charsWidth(int chars) const;
    int m_wantedChars = 0;
};

} // namespace cofferly::bs421
