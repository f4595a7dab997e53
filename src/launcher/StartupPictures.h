#pragma once
// The tree-view screen's start-up pictures: where the profile's picture
// (`screnimage`) lies, the list of the pictures beside it (`wfScrImgs`,
// built by mkScrImgs) and the three picture buttons (changeImage with
// "PREV", "NEXT" or "SETDEFA") with their messages.
//
// Paths use "/" on this platform; "\" in a stored path is read as "/".
// The local application-data folder is the per-user data folder
// (`$XDG_DATA_HOME`, else `~/.local/share`); the older fixed folder that a
// path under "<LOCALAPPDATA>" falls back on is `~/.local/share/`.

#include <cstddef>
#include <string>
#include <vector>

namespace cofferly {
class Session;
}

namespace cofferly::launcher {

inline constexpr const char* kLocalAppDataMark = "<LOCALAPPDATA>";
// The file name of the one row of a list without pictures.
inline constexpr const char* kNoPictures = "NONE";

// The path the profile's `screnimage` stands for: trimmed; a leading
// "<LOCALAPPDATA>" (any case) becomes the local application-data folder
// with a "/"; when no file exists there, the fallback folder with the rest
// of the path (not tested). Empty stays empty.
std::string resolveStartupPicture(Session& session, const std::string& screnimage);

// The older fixed per-user folder, ending in "/".
std::string fallbackAppDataFolder(Session& session);

// The profile's start-up picture: the userpref record of `puusercd` (tag
// `usercd`) and its `screnimage` resolved. Empty when there is no record,
// no such field or no picture set.
std::string profileStartupPicture(Session& session);

struct PictureRow {
    std::string folder; // ends in "/"
    std::string file;
};

class StartupPictures {
public:
    explicit StartupPictures(Session& session) : m_session(session) {}

    // mkScrImgs: the ".jpg" files (any case) of the folder of `picname`, by
    // name; the row of `picname` (ignoring case) is current, else the
    // first; no file at all gives the one row "NONE".
    void build(const std::string& picname);
    bool built() const { return m_built; }
    const std::vector<PictureRow>& rows() const { return m_rows; }
    std::size_t current() const { return m_current; }

    // changeImage: "PREV" and "NEXT" move through the list and set
    // `picname` to the picture now to be shown (true); "SETDEFA" makes
    // `picname` the profile's start-up picture. Every refusal is a message.
    bool changeImage(const std::string& action, std::string& picname);

private:
    bool move(int step, std::string& picname);
    void setDefault(const std::string& picname);

    Session& m_session;
    std::vector<PictureRow> m_rows;
    std::size_t m_current = 0;
    bool m_built = false;
};

} // namespace cofferly::launcher
