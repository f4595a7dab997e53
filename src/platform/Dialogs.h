#pragma once
// Dialogs: every message box, notice and confirmation of the program goes
// through this service, so that tests script the answers and check the
// texts, styles and titles word for word.

#include <string>

namespace cofferly::platform {

// Answers, numbered as the runtime's message-box function returns them.
namespace answer {
inline constexpr int kOk = 1;
inline constexpr int kCancel = 2;
inline constexpr int kYes = 6;
inline constexpr int kNo = 7;
inline constexpr int kTimedOut = -1;
} // namespace answer

// Styles: icon + buttons (+ default button), as the suite writes them.
namespace style {
inline constexpr int kStop = 16;            // stop icon, OK
inline constexpr int kQuestion = 32;        // question-mark icon, OK
inline constexpr int kExclamation = 48;     // exclamation icon, OK
inline constexpr int kInformation = 64;     // information icon, OK
inline constexpr int kYesNoNoDefault = 292; // 4 (Yes/No) + 32 (question) + 256 (No default)
} // namespace style

class Dialogs {
public:
    virtual ~Dialogs() = default;
    // A modal box; `text` holds its lines joined by "\n". With timeoutMs > 0
    // the box closes by itself after that time and answers kTimedOut.
    virtual int messageBox(const std::string& text, int style, const std::string& title,
                           int timeoutMs = 0) = 0;
    // A transient notice window that waits for a key or a click, or for
    // timeoutMs when that is > 0.
    virtual void notice(const std::string& text, int timeoutMs = 0) = 0;
    // A transient notice that is shown without waiting for the user: the
    // call returns at once and the notice goes away by itself.
    virtual void noticeNoWait(const std::string& text) { notice(text, kNoWaitNoticeMs); }

    static constexpr int kNoWaitNoticeMs = 1500;
};

} // namespace cofferly::platform
