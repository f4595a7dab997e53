#pragma once
// Failure: the one way a statement fails. It carries the runtime's error
// number (kept stable: messages and the error file quote it), the runtime's
// message, the text of the failing statement and where it happened.
// Exactly one place catches it: the statement guard of the runtime layer.

#include <stdexcept>
#include <string>

namespace cofferly {

// Error numbers raised by the table store and the runtime.
namespace err {
inline constexpr int kFileNotFound = 1;
inline constexpr int kIndexProblem = 5;
inline constexpr int kTypeMismatch = 9;
inline constexpr int kVariableNotFound = 12; // also "field not found"
inline constexpr int kAliasNotFound = 13;
inline constexpr int kNotATable = 15;
inline constexpr int kIndexMismatch19 = 19;
inline constexpr int kNoOrder = 26;
inline constexpr int kNumericOverflow = 39;
inline constexpr int kMemoInvalid = 41;
inline constexpr int kFileInUse = 108;
inline constexpr int kRecordInUse = 109;
inline constexpr int kReadOnly = 111;
inline constexpr int kIndexMismatch = 114;
inline constexpr int kPrinterNotReady = 125;
inline constexpr int kFileMissing202 = 202;
inline constexpr int kIoFailure = 1002;
// The file (or a folder on its path) is there but this user may not read
// it: not "file does not exist", and not an I/O failure of the medium.
inline constexpr int kAccessDenied = 1009;
inline constexpr int kWriteError = 1105;
inline constexpr int kFilesInUse = 1705;
inline constexpr int kNoStructuralIndex = 1707;
inline constexpr int kTagNotFound = 1683;
inline constexpr int kUniquenessViolated = 1884;
inline constexpr int kNotAnObject = 1943;
} // namespace err

class Failure : public std::runtime_error {
public:
    Failure(int number, std::string message, std::string statement = {}, std::string where = {})
        : std::runtime_error(message), m_number(number), m_message(std::move(message)),
          m_statement(std::move(statement)), m_where(std::move(where)) {}

    int number() const { return m_number; }
    const std::string& message() const { return m_message; }
    // The failing statement's text ("USE trans SHARED", "SEEK ..."), as shown in trap boxes.
    const std::string& statement() const { return m_statement; }
    // Procedure (or file:line) where the statement ran.
    const std::string& where() const { return m_where; }

    Failure& withStatement(std::string s) {
        m_statement = std::move(s);
        return *this;
    }
    Failure& withWhere(std::string w) {
        m_where = std::move(w);
        return *this;
    }

private:
    int m_number;
    std::string m_message;
    std::string m_statement;
    std::string m_where;
};

} // namespace cofferly
