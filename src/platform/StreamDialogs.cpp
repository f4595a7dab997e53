#include "platform/StreamDialogs.h"

#include <ostream>
#include <vector>

namespace cofferly::platform {

namespace {

std::string oneLine(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\n')
            out += "\\n";
        else if (c != '\r')
            out += c;
    }
    return out;
}

} // namespace

int defaultAnswer(int style) {
    // The buttons of each style in the order shown; the default is chosen by
    // the hundreds of the style (256: the second button, 512: the third).
    std::vector<int> buttons;
    switch (style & 0x0F) {
    case 1:
        buttons = {answer::kOk, answer::kCancel};
        break;
    case 2:
        buttons = {3, 4, 5}; // Abort, Retry, Ignore
        break;
    case 3:
        buttons = {answer::kYes, answer::kNo, answer::kCancel};
        break;
    case 4:
        buttons = {answer::kYes, answer::kNo};
        break;
    case 5:
        buttons = {4, answer::kCancel}; // Retry, Cancel
        break;
    default:
        buttons = {answer::kOk};
    }
    const std::size_t def = std::size_t((style & 0xF00) >> 8);
    return buttons[def < buttons.size() ? def : 0];
}

StreamDialogs::StreamDialogs(std::ostream& out) : m_out(out) {}

int StreamDialogs::messageBox(const std::string& text, int style, const std::string& title, int) {
    m_out << "BOX " << style << "|" << title << "|" << oneLine(text) << "\n";
    return defaultAnswer(style);
}

void StreamDialogs::notice(const std::string& text, int) {
    m_out << "NOTICE " << oneLine(text) << "\n";
}

} // namespace cofferly::platform
