/*
 * Answers questions about folders and volumes through session.system() and hands the answers back
 * as text. GetSerial sorts a path by its form: network paths go to getnwSerialNO, the rest to
 * DiskSerial, and both turn the serial into text with serialText or fall back on their own
 * placeholder. Backslashes become slashes before the system is asked for a serial, so either
 * spelling works. Nothing is kept between calls.
 */
#include "runtime/folders/Folders.h"

#include "platform/Dialogs.h"
#include "platform/SystemInfo.h"
#include "runtime/ErrorTrap.h"
#include "runtime/Session.h"
#include "tablestore/text/Text.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <vector>

namespace cofferly::runtime {
namespace {

// Names are stored in upper case because getFOLDER folds the text to upper case before comparing.
struct SpecialFolder {
    const char* name;
    int identifier;
};

// In the order names are compared: the first name a text begins with wins.
constexpr SpecialFolder kFolders[] = {
    {"APPDATA", platform::folder::kAppData},   {"COMMONAPPDATA", platform::folder::kCommonAppData},
    {"DESKTOP", platform::folder::kDesktop},   {"LOCALAPPDATA", platform::folder::kLocalAppData},
    {"PERSONAL", platform::folder::kPersonal},
};

std::string slashes(std::string s) {
    std::replace(s.begin(), s.end(), '\\', '/');
    return s;
}

bool isDriveLetterPath(const std::string& p) {
    return p.size() >= 2 && std::isalpha(static_cast<unsigned char>(p[0])) && p[1] == ':';
}

} // namespace

// Zero-padded to a fixed width, so 0x1A2B gives "00001A2B".
std::string serialText(std::uint32_t serial) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%08X", serial);
    return buf;
}

std::string getFOLDER(Session& session, const Value& tufolder) {
    // Stays -1 when no name matches, which the text branch tests below.
    int identifier = -1;
    if (tufolder.isNumber()) {
        identifier = int(tufolder.number().toInt());
    } else if (tufolder.isText() && !tufolder.text().empty()) {
        const std::string name = text::upperAscii(tufolder.text());
        for (const auto& f : kFolders) {
            // rfind with position 0 tests only the start of the text, so "Desktop folder" finds
            // DESKTOP.
            if (name.rfind(f.name, 0) == 0) {
                identifier = f.identifier;
                break;
            }
        }
        if (identifier < 0) {
            session.dialogs().messageBox("Not programmed for this parametr type",
                                         platform::style::kQuestion, "Warning");
            return {};
        }
    } else {
        // The failure is thrown inside guard so that the session's trap deals with it; if guard
        // returns, the caller gets empty text.
        guard(session, "getFOLDER(tufolder)", "getfolder", [] {
            throw Failure(err::kInvalidArgument,
                          "Function argument value, type, or count is invalid.");
        });
        return {};
    }
    std::string path =
        text::trim(session.system().specialFolder(identifier), text::kBlankOrLineEnd);
    // One character is kept, so the root "/" does not become empty text.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

std::string getGoodPath(Session& session, const std::string& pa) {
    if (pa == ".\\" || pa == "./")
        return session.system().currentFolder();
    // The folder text already ends in "/", so the name is appended directly.
    if (pa == ".\\backup\\" || pa == "./backup/")
        return session.system().currentFolder() + "backup/";
    return pa;
}

std::string DiskSerial(Session& session, const std::string& cdisk) {
    std::string root;
    if (cdisk.empty())
        root = session.system().currentFolder();
    else if (cdisk.size() == 1 && std::isalpha(static_cast<unsigned char>(cdisk[0])))
        return kNoLocalSerial; // a drive letter: no such drive here
    else if (isDriveLetterPath(cdisk))
        return kNoLocalSerial;
    else
        root = slashes(cdisk);
    const auto s = session.system().volumeSerial(root);
    return s ? serialText(*s) : std::string(kNoLocalSerial);
}

std::string getnwSerialNO(Session& session, const std::string& pa) {
    if (pa.empty())
        return kNoNetworkSerial;
    const auto s = session.system().volumeSerial(slashes(pa));
    return s ? serialText(*s) : std::string(kNoNetworkSerial);
}

std::string GetSerial(Session& session, const std::string& parmpath) {
    const std::string p = slashes(parmpath);
    if (p.rfind("//", 0) == 0) {
        std::string answer = kNoNetworkSerial;
        int seen = 0;
        for (std::size_t i = 0; i < p.size(); ++i) {
            // The two leading slashes are counted too, so the first root tried ends at the third:
            // "//server/", then "//server/share/", and so on.
            if (p[i] != '/' || ++seen < 3)
                continue;
            answer = getnwSerialNO(session, p.substr(0, i + 1));
            if (answer != kNoNetworkSerial)
                break;
        }
        return answer;
    }
    // Passing just the letter reaches DiskSerial's one-letter case, which answers kNoLocalSerial
    // without asking the system.
    if (isDriveLetterPath(p))
        return DiskSerial(session, p.substr(0, 1));
    if (p.empty())
        return DiskSerial(session, {});
    // A relative path lives on the current folder's file system.
    return DiskSerial(session, p[0] == '/' ? p : session.system().currentFolder() + p);
}

std::string getDiskType(int dtype) {
    switch (dtype) {
    case 2:
        return "Flash Disk";
    case 3:
        return "Hard Disk";
    case 4:
        return "Removable Drive or Network Drive";
    case 5:
        return "CD ROM";
    case 6:
        return "RAM Disk";
    default:
        return "No Type";
    }
}

} // namespace cofferly::runtime
