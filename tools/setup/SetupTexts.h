#pragma once
// The installer's text data: help and balloon messages, screen captions in
// both languages, the program tree and the user-guide pages. They live as
// tab-separated files in tools/setup/texts/ and are compiled into the
// program as Qt resources, so the installer needs no files beside it.
//
// File layout: one record a line, fields separated by one tab, a line
// beginning "#" is a comment; inside a field "\n" stands for a line break
// and "\\" for a backslash. Texts are UTF-8.

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace cofferly::setup {

struct MessageText {
    std::string callcode;
    std::string descript;
    std::string english;
    std::string german;
};

struct CaptionText {
    std::string formcd;
    std::string dadname;
    std::string labelname;
    std::string english;
    std::string german;
    bool canvary = false;
};

struct NodeText {
    std::string key;
    std::string parent;
    std::string padname;
    std::string progname; // empty for a heading
    bool favourite = false;
    std::string english;
    std::string german;
};

struct GuideLink {
    std::string callcode;
    std::string remoteUrl;
    std::string localUrl;
    std::string descript;
    std::string summary; // the opening paragraph of the local page
};

// A malformed text file: the file's name and line number are in what().
class TextDataError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Splits `text` into records of exactly `columns` fields. `source` names the
// file in error messages.
std::vector<std::vector<std::string>> parseTextTable(std::string_view text, int columns,
                                                     std::string_view source);

// The compiled-in texts.
std::vector<MessageText> messageTexts();
std::vector<CaptionText> captionTexts();
std::vector<NodeText> nodeTexts();
std::vector<GuideLink> guideLinks();

} // namespace cofferly::setup
