#pragma once
// Window geometry: saved positions per user and screen (table `formposn`,
// tag UCDxFNM = str(usercd) + formname), the user's font walk, and scaling
// and placement against the reference screen of 765 by 484 pixels.
//
// Coordinates are pixels in the main window's client area (the MDI area);
// a screen's top/left/width/height are those of its frame (Form::frame()).

#include <QRect>

#include <string>
#include <string_view>

class QWidget;

namespace cofferly {
class Session;
}

namespace cofferly::runtime {

class Form;

inline constexpr int kReferenceWidth = 765;
inline constexpr int kReferenceHeight = 484;

// The font settings a walk applies: an empty name leaves font names alone,
// size 0 leaves sizes and boldness alone.
struct FontSettings {
    std::string name;
    int size = 0;
    bool bold = false;

    // puuserfont, pufontsize, pufontbold.
    static FontSettings fromSession(const Session& session);
    bool empty() const { return size == 0 && name.empty(); }
};

// "I" restores the saved place of `oform` (width and height no larger than
// the main window's), loads usepredict and pshowballoons and, for a main
// screen never saved, shows the resize message once per session. Any other
// value saves the place (negative top or left stored as 0).
void resizform(Form& oform, std::string_view formname, std::string_view initorclose);

// The resize message as resizform shows it for `formname`.
std::string resizeMessage(std::string_view formname);

// Re-fonts the controls of `parmform` with the user's font (or the screen's
// own font from its formposn row) when puchgfont is on.
void rescale(Form& parmform);
// Re-fonts one control, entering page frames and option groups.
void resizeme(QWidget* tocontrol, const FontSettings& font);
void resizeme(Session& session, QWidget* tocontrol);
// The simpler walk for pages and buttons: no heading exception, no entering.
void resizeme2(QWidget* to2control, const FontSettings& font);

// Scaling against the reference screen: only when scrwidth / 765 > 1 the
// screen's width and height are multiplied by the two ratios and every
// control is re-fonted with the session's font. Returns whether it scaled.
bool scaleForm(Form& form);
void setCentre(Form& baform);
// `daform` null: centred on the screen.
void setCentreofParent(QWidget* daform, Form& baform);
void setTOPandLEFT(QWidget* daform, Form& baform);
void setAbsTopandleft(Form& parmform);

// The main window's rectangle that resizform limits against, and the title
// bar height taken from the style's metrics.
QRect mainWindowRect(const Form& form);
int titleBarHeight(const Form& form);

} // namespace cofferly::runtime
