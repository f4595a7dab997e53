#pragma once
// Dialogs for a run without anyone at the screen (the command-line tools,
// a timed start-up): every box and notice is written to a stream as one
// line, `BOX style|title|text` or `NOTICE text`, the text's line breaks as
// "\n", and every box answers its default button, the choice a user who
// only pressed Enter would make (No on a Yes/No box with No the default).

#include "platform/Dialogs.h"

#include <iosfwd>

namespace cofferly::platform {

// The answer of the default button of a box of `style`.
int defaultAnswer(int style);

class StreamDialogs : public Dialogs {
public:
    explicit StreamDialogs(std::ostream& out);
    int messageBox(const std::string& text, int style, const std::string& title,
                   int timeoutMs = 0) override;
    void notice(const std::string& text, int timeoutMs = 0) override;
    void noticeNoWait(const std::string& text) override { notice(text); }

private:
    std::ostream& m_out;
};

} // namespace cofferly::platform
