#pragma once
// Failure: the one way a statement fails. It carries the runtime's error
// number (kept stable: messages and the error file quote it), the runtime's
// message, the text of the failing statement and where it happened.
// Exactly one place catches it: the statement guard of the runtime layer.

#include "tablestore/ErrorNumbers.h"

#include <stdexcept>
#include <string>

namespace cofferly {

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
