#pragma once
// Doubles of the platform services other than Dialogs (ScriptedDialogs.h).
// Each records what it was asked and answers what the test set up.

#include "platform/Browser.h"
#include "platform/Clock.h"
#include "platform/FolderPicker.h"
#include "platform/Printer.h"
#include "platform/SystemInfo.h"
#include "platform/WebFetcher.h"

#include <deque>
#include <map>
#include <string>
#include <vector>

namespace cofferly::testing {

// A clock that stands still until the test moves it.
class FixedClock : public platform::Clock {
public:
    FixedClock() : m_now(Date::fromYmd(2013, 6, 15), 10, 30, 0) {}
    explicit FixedClock(DateTime now) : m_now(now) {}
    Date today() const override { return m_now.date(); }
    DateTime now() const override { return m_now; }
    void set(DateTime now) { m_now = now; }
    void set(Date day, int hour = 10, int minute = 30, int second = 0) {
        m_now = DateTime(day, hour, minute, second);
    }
    // Moves on by `ms` milliseconds, across midnight when it must.
    void advance(int ms);

private:
    DateTime m_now;
};

// Folders, drive types and serials by path: the longest matching prefix
// answers, so setting "/media/usb/" covers every path below it.
class FakeSystemInfo : public platform::SystemInfo {
public:
    std::string name = "Test Linux 1";
    std::string version = "6.0.0-test";
    std::string current = "/work/current/";
    std::map<int, std::string> folders;
    std::map<std::string, int> driveTypes;          // prefix -> drive::...
    std::map<std::string, std::uint32_t> serials;   // prefix -> serial
    mutable std::vector<std::string> serialQueries; // every path asked for a serial

    std::string osName() const override { return name; }
    std::string osVersion() const override { return version; }
    std::string specialFolder(int identifier) const override;
    int driveType(const std::string& path) const override;
    std::optional<std::uint32_t> volumeSerial(const std::string& path) const override;
    std::string currentFolder() const override { return current; }
};

class FakeBrowser : public platform::Browser {
public:
    std::vector<std::string> opened;
    bool result = true;
    bool open(const std::string& address) override {
        opened.push_back(address);
        return result;
    }
};

// Answers each request with the next scripted folder ("" = the user cancels);
// with an empty script it cancels.
class FakeFolderPicker : public platform::FolderPicker {
public:
    struct Request {
        std::string caption;
        std::string startFolder;
    };
    std::deque<std::string> answers;
    std::vector<Request> requests;
    std::string pickFolder(const std::string& caption, const std::string& startFolder) override;
};

class FakePrinter : public platform::Printer {
public:
    std::vector<platform::TextReport> printed;
    std::vector<std::string> pdfPaths; // one per printToPdf call
    bool result = true;                // false: the prompt is cancelled / the file fails
    bool printWithPrompt(const platform::TextReport& report) override;
    bool printToPdf(const platform::TextReport& report, const std::string& path) override;
};

// Pages by address; an address without a page answers a failed fetch.
class FakeWebFetcher : public platform::WebFetcher {
public:
    struct Request {
        std::string address;
        int timeoutMs = 0;
    };
    std::map<std::string, platform::WebPage> pages;
    std::vector<Request> requests;
    void setPage(const std::string& address, std::string body,
                 std::string contentType = "text/html; charset=utf-8");
    platform::WebPage fetch(const std::string& address, int timeoutMs) override;
};

} // namespace cofferly::testing
