#pragma once
// The records the error traps leave behind: one row of the error file
// `errfile` (start-up folder) or of the older error log `errlog` (the folder
// in `comonpath`). Writing never throws: a handler that cannot write its
// record still reports to the user and still ends as it must, so a record
// that cannot be stored goes to the process's error output instead.

#include "tablestore/Date.h"

#include <string>

namespace cofferly {
class Session;
}

namespace cofferly::runtime {

struct ErrorFileRecord {
    std::string program; // progname: program, screen or module name
    int errnum = 0;
    std::string ermesage; // at most 100 characters
    int linenumb = 0;
    std::string progcode; // failing statement, at most 100 characters
    std::string progproc; // procedure
    DateTime when;        // errdate and errtime
};

struct ErrorLogRecord {
    std::string erprog;
    std::string snippet;
    std::string ercode; // at most 200 characters
    std::string ermess;
    std::string statmsg;
    int errorno = 0;
    int erline = 0;
    int usercode = 0;
    DateTime when; // xdate and xtime
};

// Appends to `errfile` (opened shared by name, then closed). False when the
// table could not be opened or written.
bool appendErrorFile(Session& session, const ErrorFileRecord& record);
// Appends to `errlog` in `folder` ("" or a folder ending in "/" or "\").
bool appendErrorLog(Session& session, const std::string& folder, const ErrorLogRecord& record);

} // namespace cofferly::runtime
