#pragma once
// Every error number a Failure carries, named once. The numbers are the
// runtime's own and stay as they are: messages, the trap boxes and the
// error file quote them, and the other programs of the suite read the error
// file. A number is defined here and nowhere else; code and tests name it.

namespace cofferly::err {

// clang-format off
inline constexpr int kFileNotFound        = 1;
inline constexpr int kIndexProblem        = 5;
inline constexpr int kTypeMismatch        = 9;
inline constexpr int kInvalidArgument     = 11;   // function argument value, type or count
inline constexpr int kVariableNotFound    = 12;   // also "field not found"
inline constexpr int kAliasNotFound       = 13;
inline constexpr int kNotATable           = 15;
inline constexpr int kIndexMismatch19     = 19;
inline constexpr int kNoOrder             = 26;
inline constexpr int kInvalidSubscript    = 31;
inline constexpr int kNumericOverflow     = 39;
inline constexpr int kMemoInvalid         = 41;
inline constexpr int kNoTableSelected     = 52;   // no table open in the work area
inline constexpr int kFileInUse           = 108;
inline constexpr int kRecordInUse         = 109;
inline constexpr int kReadOnly            = 111;
inline constexpr int kIndexMismatch       = 114;
inline constexpr int kPrinterNotReady     = 125;
inline constexpr int kFileMissing202      = 202;
inline constexpr int kIoFailure           = 1002;
// The file (or a folder on its path) is there but this user may not read
// it: not "file does not exist", and not an I/O failure of the medium.
inline constexpr int kAccessDenied        = 1009;
inline constexpr int kWriteError          = 1105;
inline constexpr int kDivisionByZero      = 1307;
inline constexpr int kTagNotFound         = 1683;
inline constexpr int kFilesInUse          = 1705;
inline constexpr int kNoStructuralIndex   = 1707;
inline constexpr int kUniquenessViolated  = 1884;
inline constexpr int kUnknownMember       = 1925;
inline constexpr int kNotAnObject         = 1943;
// Starting a module file (runtime/modules/ModuleHost.h).
inline constexpr int kModuleNotLoadable   = 2001; // not a loadable module
inline constexpr int kModuleWrongVersion  = 2002; // built for another interface version
inline constexpr int kModuleStartFailed   = 2003; // its entry point reported failure
// clang-format on

} // namespace cofferly::err
