/*
 * Turns an error number, a file and an operation into one thrown Failure. failOpen and failIo pick
 * the number from the kind of failure, while reportCorruption passes on its caller's; all of them
 * end in fail, which takes the wording from errorText and throws. Control never comes back from
 * these four functions.
 */
#include "tablestore/io/Errors.h"

#include <cerrno>
#include <cstring>

namespace cofferly::tablestore {

// The views refer to string literals, so they stay valid for the whole run. A number without a
// case gets the general text.
std::string_view errorText(int number) {
    switch (number) {
    case err::kFileNotFound:
        return "File does not exist";
    case err::kIndexProblem:
        return "Record is out of range";
    case err::kTypeMismatch:
        return "Data type mismatch";
    case err::kVariableNotFound:
        return "Field not found";
    case err::kNotATable:
        return "Not a table";
    case err::kNoOrder:
        return "Table has no index order set";
    case err::kNumericOverflow:
        return "Numeric overflow, data was not written";
    case err::kMemoInvalid:
        return "Memo file is missing or is invalid";
    case err::kFileInUse:
        return "File is in use by another";
    case err::kRecordInUse:
        return "Record is in use by another";
    case err::kReadOnly:
        return "Cannot write to a read-only file";
    case err::kIndexMismatch:
        return "Index does not match the table";
    case err::kIoFailure:
        return "I/O operation failure";
    case err::kAccessDenied:
        return "Permission denied";
    case err::kWriteError:
        return "Error writing to file";
    case err::kFilesInUse:
        return "File is opened exclusively by another";
    case err::kNoStructuralIndex:
        return "Structural CDX file is not found";
    case err::kTagNotFound:
        return "Index tag is not found";
    case err::kUniquenessViolated:
        return "Uniqueness of index is violated";
    default:
        return "Table store failure";
    }
}

// With kFileNotFound, "a.dbf" and "open" the message is "File does not exist: a.dbf (open)"; a
// detail follows after another colon.
void fail(int number, std::string_view file, std::string_view operation, std::string_view detail) {
    std::string msg(errorText(number));
    msg += ": ";
    msg += file;
    msg += " (";
    msg += operation;
    msg += ")";
    if (!detail.empty()) {
        msg += ": ";
        msg += detail;
    }
    throw Failure(number, msg);
}

void reportCorruption(int number, std::string_view file, std::string_view what) {
    // Keep this the single throw site for damaged files: a breakpoint here
    // stops on every corruption the engine detects.
    fail(number, file, "read", what);
}

void failOpen(std::string_view file, int errnum) {
    // ENOTDIR means that a part of the path is not a folder, so the file cannot exist there
    // either. No else is needed, since fail does not return.
    if (errnum == ENOENT || errnum == ENOTDIR)
        fail(err::kFileNotFound, file, "open");
    if (errnum == EACCES || errnum == EPERM)
        fail(err::kAccessDenied, file, "open");
    failIo(false, file, "open", errnum);
}

void failIo(bool writing, std::string_view file, std::string_view operation, int errnum) {
    // A later strerror call may overwrite its text, but fail copies it into its own string before
    // throwing.
    fail(writing ? err::kWriteError : err::kIoFailure, file, operation, std::strerror(errnum));
}

} // namespace cofferly::tablestore
