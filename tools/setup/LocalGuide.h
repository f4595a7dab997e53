#pragma once
// The local copy of the user guide: one small HTML page for every page of
// `uglinks`, in the folder that `uglocpath` ("../guide/") names, that is
// the sub-folder guide/ of the start-up folder. A page holds the link's
// description, a summary and, where a help text of the same item exists,
// that text in English and German.

#include <string>
#include <vector>

namespace cofferly::setup {

inline constexpr const char* kLocalGuideSubfolder = "guide/";

// The file names written (each page and "index.html").
std::vector<std::string> localGuideFiles();

// Writes the pages into `startupFolder` + "guide/", creating it; a page of
// the same name is replaced. Throws std::runtime_error when a file cannot
// be written.
void writeLocalGuide(const std::string& startupFolder);

// Text made safe for HTML, paragraphs at blank lines, line breaks kept.
std::string htmlParagraphs(const std::string& text);

} // namespace cofferly::setup
