#pragma once
// The demonstration start-up pictures: a few JPEG landscapes the installer
// draws itself, written into the sub-folder pictures/ of the start-up
// folder, so that the tree-view screen's picture buttons have something to
// browse. The demo profile's `screnimage` names the first.

#include <cstddef>
#include <string>
#include <vector>

namespace cofferly::setup {

inline constexpr const char* kPicturesSubfolder = "pictures/";
// Width of userpref's `screnimage`: a longer path is not stored.
inline constexpr std::size_t kStartupPictureWidth = 200;

// The file names written, in the order written.
std::vector<std::string> demoPictureFiles();

// Writes the pictures into `startupFolder` + "pictures/", creating it; a
// file of the same name is replaced. Returns the full path of the first.
// Throws std::runtime_error when a picture cannot be written.
std::string writeDemoPictures(const std::string& startupFolder);

} // namespace cofferly::setup
