/*
 * Finds the profile's start-up picture and lets the user page through the pictures beside it or
 * choose a new default. A stored path is first turned into a real one, with the per-user folder
 * put in place of its mark. StartupPictures lists the picture's folder once, on the first button
 * press unless build() ran earlier, and keeps a current row that NEXT and PREV shift, handing the
 * new path back through `picname`. SETDEFA leaves the list alone and writes `picname` to the
 * user's userpref record after a confirmation.
 */
#include "launcher/StartupPictures.h"

#include "platform/Dialogs.h"
#include "platform/SystemInfo.h"
#include "runtime/Session.h"
#include "runtime/folders/Folders.h"
#include "runtime/forms/TableUse.h"
#include "tablestore/Table.h"

#include <QString>

#include <algorithm>
#include <filesystem>

namespace cofferly::launcher {

namespace {

namespace fs = std::filesystem;
namespace style = platform::style;

constexpr int kReachedMs = 2000;

std::string slashes(std::string p) {
    std::replace(p.begin(), p.end(), '\\', '/');
    return p;
}

// Empty stays empty: a slash added there would turn a bare file name into a path at the root.
std::string withSlash(std::string folder) {
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    return folder;
}

// At least one character must precede the extension: "a.jpg" passes, a file named just ".jpg" does
// not.
bool isJpg(const std::string& name) {
    return name.size() > 4 && runtime::equalsNoCaseText(name.substr(name.size() - 4), ".jpg");
}

// The error code keeps an unreadable path from throwing; it simply counts as no file.
bool fileExists(const std::string& path) {
    std::error_code ec;
    return fs::is_regular_file(fs::path(path), ec);
}

} // namespace

std::string fallbackAppDataFolder(Session& session) {
    return withSlash(session.system().specialFolder(platform::folder::kProfile)) + ".local/share/";
}

std::string resolveStartupPicture(Session& session, const std::string& screnimage) {
    const std::string pic = runtime::trim(screnimage);
    const std::size_t n = std::string(kLocalAppDataMark).size();
    // The mark is 14 characters long, so "<LocalAppData>\Pics\a.jpg" goes on with "\Pics\a.jpg",
    // while a path without the mark only has its slashes turned.
    if (pic.size() < n || !runtime::equalsNoCaseText(pic.substr(0, n), kLocalAppDataMark))
        return slashes(pic);
    std::string rest = slashes(pic.substr(n));
    // Leading slashes go because withSlash() supplies the one separator: "/Pics/a.jpg" becomes
    // "Pics/a.jpg".
    while (!rest.empty() && rest.front() == '/')
        rest.erase(0, 1);
    const std::string local = runtime::getFOLDER(session, Value(std::string("LOCALAPPDATA")));
    const std::string path = withSlash(local) + rest;
    // With an empty folder the path would be relative and tested against the current folder, so
    // that case goes straight to the fallback.
    if (!local.empty() && fileExists(path))
        return path;
    return fallbackAppDataFolder(session) + rest;
}

std::string profileStartupPicture(Session& session) {
    runtime::TableUse pref(session, "userpref", "usercd");
    if (!pref->hasField("screnimage"))
        return {};
    const Decimal usercd = session.vars.numberOr("puusercd", Decimal::fromInt(1));
    if (!pref->seek(tablestore::FieldValue(usercd)))
        return {};
    return resolveStartupPicture(session, pref->text("screnimage"));
}

void StartupPictures::build(const std::string& picname) {
    m_rows.clear();
    m_current = 0;
    m_built = true;
    if (!picname.empty()) {
        // A bare "a.jpg" has no parent folder: the scan then reads ".", but the rows keep an empty
        // folder, so their paths stay bare names too.
        const std::string folder = withSlash(fs::path(picname).parent_path().string());
        std::vector<std::string> names;
        std::error_code ec;
        // A missing or unreadable folder ends the loop through `ec` instead of throwing, and the
        // names found so far are kept.
        for (fs::directory_iterator it(folder.empty() ? "." : folder, ec), end; !ec && it != end;
             it.increment(ec)) {
            std::error_code typeEc;
            const std::string name = it->path().filename().string();
            if (it->is_regular_file(typeEc) && isJpg(name))
                names.push_back(name);
        }
        // By name as the user reads it: case does not part "IMG_2.JPG" from
        // "img_1.jpg".
        std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
            const int c =
                QString::fromStdString(a).compare(QString::fromStdString(b), Qt::CaseInsensitive);
            // Names that differ only in case are ordered by their exact characters, which keeps
            // the order the same whatever order the folder delivers them in.
            return c != 0 ? c < 0 : a < b;
        });
        for (const std::string& name : names) {
            if (runtime::equalsNoCaseText(folder + name, picname))
                m_current = m_rows.size();
            m_rows.push_back({folder, name});
        }
    }
    // The list thus has at least one row after a build, which changeImage() relies on when it
    // reads the current row.
    if (m_rows.empty())
        m_rows.push_back({{}, kNoPictures});
}

bool StartupPictures::changeImage(const std::string& action, std::string& picname) {
    // Later calls keep the list and its position even if `picname` names another folder; only a
    // new build() starts over.
    if (!m_built)
        build(picname);
    // Tested before the action, so SETDEFA is refused as well when the list has no pictures.
    if (m_rows[m_current].file == kNoPictures) {
        m_session.dialogs().messageBox("There are no photos in the required folder",
                                       style::kQuestion, "Warning");
        return false;
    }
    if (action == "NEXT")
        return move(1, picname);
    if (action == "PREV")
        return move(-1, picname);
    if (action == "SETDEFA")
        setDefault(picname);
    // False tells the caller that the picture shown has not changed, which holds after SETDEFA
    // too, whether or not it was saved.
    return false;
}

bool StartupPictures::move(int step, std::string& picname) {
    // With three rows, NEXT from row 2 is refused, as 2 + 1 reaches the size; `picname` stays as
    // it was.
    if (step > 0 && m_current + 1 >= m_rows.size()) {
        m_session.dialogs().messageBox("Last picture has been reached", style::kInformation,
                                       "Information", kReachedMs);
        return false;
    }
    // The index is unsigned, so the first row must be caught before 1 is taken off.
    if (step < 0 && m_current == 0) {
        m_session.dialogs().messageBox("First picture has been reached", style::kInformation,
                                       "Information", kReachedMs);
        return false;
    }
    m_current = step > 0 ? m_current + 1 : m_current - 1;
    picname = m_rows[m_current].folder + m_rows[m_current].file;
    return true;
}

// The record is written only after every check has passed and the user has answered Yes; each
// earlier return leaves it untouched.
void StartupPictures::setDefault(const std::string& picname) {
    platform::Dialogs& d = m_session.dialogs();
    runtime::TableUse pref(m_session, "userpref", "usercd");
    const Decimal usercd = m_session.vars.numberOr("puusercd", Decimal::fromInt(1));
    if (!pref->seek(tablestore::FieldValue(usercd))) {
        d.messageBox("Unable to apply this change. Profile not found in USERPREF", style::kQuestion,
                     "Warning");
        return;
    }
    if (runtime::equalsNoCaseText(picname, runtime::trim(pref->text("screnimage")))) {
        d.messageBox("This picture is already set as the Start up picture", style::kInformation,
                     "Information");
        return;
    }
    // A path the field cannot hold would be stored cut short.
    const int width = runtime::fieldWidth(*pref, "screnimage", 200);
    if (static_cast<int>(picname.size()) > width) {
        d.messageBox("Unable to apply this change. The path of this picture is longer than " +
                         std::to_string(width) + " characters",
                     style::kQuestion, "Warning");
        return;
    }
    if (d.messageBox("Do you wish to make this photo the Cofferly startup picture?",
                     style::kYesNoNoDefault, "Confirmation Required") != platform::answer::kYes)
        return;
    pref->replace("screnimage", tablestore::FieldValue(picname));
    pref->flush();
    d.messageBox("This picture has been set as the Start up picture", style::kInformation,
                 "Information");
}

} // namespace cofferly::launcher
