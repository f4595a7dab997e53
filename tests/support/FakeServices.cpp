/*
 * Answers platform requests from what a test stored beforehand and keeps the requests for later
 * checks. Lookups by path share one longest-prefix search. Folder answers are used up in order,
 * while pages and serials can be asked for again.
 */
#include "support/FakeServices.h"

namespace cofferly::testing {
namespace {

template <typename T>
const T* longestPrefix(const std::map<std::string, T>& m, const std::string& path) {
    const T* best = nullptr;
    std::size_t bestLen = 0;
    for (const auto& [prefix, v] : m) {
        // The test on `best` lets an empty prefix match as a last resort; by size alone it would
        // lose, as 0 is not greater than 0.
        if (path.compare(0, prefix.size(), prefix) == 0 &&
            (best == nullptr || prefix.size() > bestLen)) {
            best = &v;
            bestLen = prefix.size();
        }
    }
    return best;
}

} // namespace

void FixedClock::advance(int ms) {
    constexpr std::int64_t kDay = 24LL * 3600 * 1000;
    std::int64_t total = std::int64_t(m_now.msOfDay()) + ms;
    std::int64_t days = total / kDay;
    std::int64_t rest = total % kDay;
    // Division rounds toward zero. At 00:00:01, advance(-2000) gives a total of -1000, so days is
    // 0 and rest -1000, which becomes 86399000 on the day before.
    if (rest < 0) {
        rest += kDay;
        --days;
    }
    m_now = DateTime::fromParts(m_now.date().addDays(int(days)), std::int32_t(rest));
}

std::string FakeSystemInfo::specialFolder(int identifier) const {
    auto it = folders.find(identifier);
    return it == folders.end() ? std::string() : it->second;
}

int FakeSystemInfo::driveType(const std::string& path) const {
    const int* t = longestPrefix(driveTypes, path);
    return t ? *t : platform::drive::kNoRoot;
}

std::optional<std::uint32_t> FakeSystemInfo::volumeSerial(const std::string& path) const {
    // Recorded before the lookup, so paths without a serial are listed too.
    serialQueries.push_back(path);
    const std::uint32_t* s = longestPrefix(serials, path);
    if (!s)
        return std::nullopt;
    return *s;
}

std::string FakeFolderPicker::pickFolder(const std::string& caption,
                                         const std::string& startFolder) {
    requests.push_back({caption, startFolder});
    if (answers.empty())
        return {};
    std::string a = answers.front();
    answers.pop_front();
    return a;
}

bool FakePrinter::printWithPrompt(const platform::TextReport& report) {
    if (result)
        printed.push_back(report);
    return result;
}

bool FakePrinter::printToPdf(const platform::TextReport& report, const std::string& path) {
    // The path is kept even when printing fails, the report only on success.
    pdfPaths.push_back(path);
    if (result)
        printed.push_back(report);
    return result;
}

void FakeWebFetcher::setPage(const std::string& address, std::string body,
                             std::string contentType) {
    platform::WebPage p;
    p.ok = true;
    p.status = 200;
    p.body = std::move(body);
    p.contentType = std::move(contentType);
    pages[address] = std::move(p);
}

platform::WebPage FakeWebFetcher::fetch(const std::string& address, int timeoutMs) {
    requests.push_back({address, timeoutMs});
    auto it = pages.find(address);
    if (it != pages.end())
        return it->second;
    platform::WebPage p;
    p.error = "Host not found";
    return p;
}

} // namespace cofferly::testing
