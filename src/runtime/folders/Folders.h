#pragma once
// Folders and disks: the operating system's special folders, the two
// relative folder settings made absolute, volume serial numbers and drive
// types, as texts the suite stores and compares.
//
// On this platform a folder text ends in "/"; texts that other programs of
// the suite wrote with "\" (".\", "\\server\share\") are accepted too.
// A "drive" is the file system that holds a path: DiskSerial and GetSerial
// read the serial of the file system a path lives on; a Windows drive letter
// ("D" or "D:\...") names no file system here and reads as a drive without
// a medium.

#include "foundation/Value.h"

#include <string>

namespace cofferly {
class Session;
}

namespace cofferly::runtime {

// Serial texts for a serial that could not be read.
inline constexpr const char* kNoLocalSerial = "20202020";
inline constexpr const char* kNoNetworkSerial = "00000000";

// A special folder by name ("APPDATA", "COMMONAPPDATA", "DESKTOP",
// "LOCALAPPDATA", "PERSONAL"; any case; a text that begins with a name
// matches it) or by identifier (a number). Returns the path without a
// trailing "/", or empty text. A value that is neither a number nor a
// non-empty text fails with error 11 through the current trap.
std::string getFOLDER(Session& session, const Value& tufolder);
// ".\" and "./" become the current folder, ".\backup\" and "./backup/" the
// current folder's "backup/"; any other text comes back unchanged.
std::string getGoodPath(Session& session, const std::string& pa);
// Eight upper-case hexadecimal digits of the serial of the file system at
// `cdisk` (empty: the current folder's); kNoLocalSerial when none is read.
std::string DiskSerial(Session& session, const std::string& cdisk);
// The serial of a network root ("\\server\share\" or "//server/share/"),
// kNoNetworkSerial when it cannot be read.
std::string getnwSerialNO(Session& session, const std::string& pa);
// The serial of the volume that holds `parmpath`: a network path is tried
// from its server down, folder by folder, until one answers.
std::string GetSerial(Session& session, const std::string& parmpath);
// The text of a drive-type number.
std::string getDiskType(int dtype);
// A serial as eight upper-case hexadecimal digits, most significant first.
std::string serialText(std::uint32_t serial);

} // namespace cofferly::runtime
