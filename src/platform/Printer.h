#pragma once
// Printer: prints a laid-out text report, after the printer prompt or to a
// PDF file.

#include <string>
#include <vector>

namespace cofferly::platform {

struct TextReport {
    std::string title;              // heading of every page and the print job's name
    std::vector<std::string> lines; // body lines, printed in a fixed-pitch font
};

class Printer {
public:
    virtual ~Printer() = default;
    // Shows the printer prompt; false when the user cancels it or printing fails.
    virtual bool printWithPrompt(const TextReport& report) = 0;
    // Writes the report as a PDF file; false when it cannot be written.
    virtual bool printToPdf(const TextReport& report, const std::string& path) = 0;
};

} // namespace cofferly::platform
