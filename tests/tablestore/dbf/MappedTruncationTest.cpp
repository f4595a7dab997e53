// Reads through a shared mapping while another handle cuts the file short:
// the reads must end in a Failure (or eof), never in SIGBUS. Every case runs
// in a child process, so a crash fails the test instead of the runner.

#include "TestSupport.h"

#include "tablestore/io/GuardedCopy.h"
#include "tablestore/table/DbfTable.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

namespace cofferly::tablestore::test {
namespace {

// Runs `body` in a child; the child exits 0 when body returns an empty
// string, 1 (printing the text) when it names a fault, 3 on an exception.
// Returns the exit code, or 128 + the signal that killed the child.
int inChild(const std::function<std::string()>& body) {
    return waitFor(spawn([&] {
        const std::string fault = body();
        if (!fault.empty()) {
            std::fprintf(stderr, "child: %s\n", fault.c_str());
            _exit(1);
        }
    }));
}

void cutFile(const std::string& path, std::uint64_t size) {
    int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(size)), 0);
    ::close(fd);
}

std::uint64_t pageSize() {
    return static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
}

constexpr std::uint32_t kRows = 3000;

// About 110 bytes a record: the records span many pages.
std::string makeTable(const TempFolder& dir, bool withTag) {
    const std::string path = dir.file("cut.dbf");
    std::vector<TagDef> tags;
    if (withTag)
        tags.push_back(tagDef("n", "STR(n,8)"));
    createTable(path,
                {fieldDef("n", FieldType::Numeric, 8), fieldDef("pad", FieldType::Character, 100)},
                tags);
    auto t = openTable(path);
    for (std::uint32_t i = 1; i <= kRows; ++i)
        t->appendFrom({{"n", Decimal::fromInt(i)}, {"pad", std::string(100, 'x')}});
    return path;
}

std::unique_ptr<Table> openMapped(const std::string& path, std::string& fault) {
    auto t = openTable(path);
    auto& d = dynamic_cast<DbfTable&>(*t);
    d.useMapping(true);
    if (!d.usesMapping())
        fault = "the table is not read through a mapping";
    return t;
}

TEST(MappedTruncation, RecordsPastTheCutFailAndRecordsBeforeItRead) {
    TempFolder dir;
    const std::string path = makeTable(dir, false);
    const std::uint64_t size = std::filesystem::file_size(path);
    const std::uint64_t recLen = 1 + 8 + 100;
    const std::uint64_t header = size - 1 - kRows * recLen; // the file ends in a 1-byte EOF mark
    // A page boundary well inside the records: every record that ends at or
    // before it is whole, every later one is (partly) gone.
    const std::uint64_t cut = (header + recLen * kRows / 3) / pageSize() * pageSize();
    const std::uint32_t whole = static_cast<std::uint32_t>((cut - header) / recLen);

    EXPECT_EQ(inChild([&]() -> std::string {
                  std::string fault;
                  auto t = openMapped(path, fault);
                  if (!fault.empty())
                      return fault;
                  t->go(kRows); // touch the far end: all of it is mapped and counted
                  if (t->number("n") != Decimal::fromInt(kRows))
                      return "last record misread before the cut";
                  cutFile(path, cut);
                  // From the far end back, so the first read faults on a page
                  // that is gone rather than learning the size elsewhere.
                  std::uint32_t failed = 0;
                  for (std::uint32_t r = kRows; r >= 1; --r) {
                      try {
                          t->go(r);
                          if (t->number("n") != Decimal::fromInt(r))
                              return "record " + std::to_string(r) + " misread";
                          if (r > whole)
                              return "record " + std::to_string(r) + " read past the cut";
                      } catch (const Failure&) {
                          if (r <= whole)
                              return "record " + std::to_string(r) + " failed before the cut";
                          ++failed;
                      }
                  }
                  return failed > 0 ? "" : "no read failed";
              }),
              0);
}

TEST(MappedTruncation, ScanAndCountAfterTheFileIsCutToNothing) {
    TempFolder dir;
    const std::string path = makeTable(dir, false);
    // Cut to nothing: even the header's count lies past the end.
    EXPECT_EQ(inChild([&]() -> std::string {
                  std::string fault;
                  auto t = openMapped(path, fault);
                  if (!fault.empty())
                      return fault;
                  t->goTop();
                  cutFile(path, 0);
                  try {
                      std::uint32_t seen = 0;
                      for (; !t->eof(); t->skip())
                          ++seen;
                      return "a scan of an empty file ended without a failure after " +
                             std::to_string(seen) + " records";
                  } catch (const Failure&) {
                  }
                  try {
                      t->recCount();
                      return "the count of an empty file was read";
                  } catch (const Failure&) {
                  }
                  return "";
              }),
              0);
    // The same from a cut inside the records, walking forward: the walk
    // ends in a Failure or at eof, having seen whole records only.
    TempFolder dir2;
    const std::string path2 = makeTable(dir2, false);
    const std::uint64_t size = std::filesystem::file_size(path2);
    EXPECT_EQ(inChild([&]() -> std::string {
                  std::string fault;
                  auto t = openMapped(path2, fault);
                  if (!fault.empty())
                      return fault;
                  t->go(kRows);
                  cutFile(path2, size / 2);
                  std::uint32_t seen = 0;
                  try {
                      for (t->goTop(); !t->eof(); t->skip()) {
                          ++seen;
                          if (t->number("n") != Decimal::fromInt(seen))
                              return "record " + std::to_string(seen) + " misread";
                      }
                  } catch (const Failure&) {
                  }
                  return seen < kRows ? "" : "the walk went past the cut";
              }),
              0);
}

// One pass in record order copies records a block at a time: a file cut
// short while the pass runs ends it in a Failure, never a crash, and every
// record it visited was whole.
TEST(MappedTruncation, OnePassOverAFileCutMeanwhileFailsAfterWholeRecords) {
    TempFolder dir;
    const std::string path = makeTable(dir, false);
    const std::uint64_t size = std::filesystem::file_size(path);
    EXPECT_EQ(inChild([&]() -> std::string {
                  std::string fault;
                  auto t = openMapped(path, fault);
                  if (!fault.empty())
                      return fault;
                  t->go(kRows); // all of it mapped and counted
                  const int n = t->fieldIndex("n");
                  std::uint32_t seen = 0;
                  try {
                      t->scan([&](const ScanRecord& r) {
                          if (seen == 0)
                              cutFile(path, size / 2);
                          ++seen;
                          if (r.recNo() != seen || r.number(n) != Decimal::fromInt(seen))
                              fault = "record " + std::to_string(seen) + " misread";
                          return fault.empty();
                      });
                  } catch (const Failure& f) {
                      if (f.number() != err::kNotATable)
                          return "failed with " + std::to_string(f.number());
                      return fault.empty() && seen < kRows ? "" : fault + " (after the cut)";
                  }
                  return fault.empty() ? "the pass went past the cut" : fault;
              }),
              0);
}

TEST(MappedTruncation, IndexCutBelowItsHeaderFailsAWalkInOrder) {
    TempFolder dir;
    const std::string path = makeTable(dir, true);
    const std::string cdx = dir.file("cut.cdx");
    ASSERT_TRUE(std::filesystem::exists(cdx));
    EXPECT_EQ(inChild([&]() -> std::string {
                  std::string fault;
                  auto t = openMapped(path, fault);
                  if (!fault.empty())
                      return fault;
                  t->setOrder("n");
                  t->goTop();
                  t->skip(); // the walk now checks the index's change counter
                  cutFile(cdx, 0);
                  try {
                      for (int i = 0; i < 10 && !t->eof(); ++i)
                          t->skip();
                      t->goTop();
                  } catch (const Failure&) {
                      return "";
                  }
                  return "a walk over an emptied index did not fail";
              }),
              0);
}

// The handler takes only faults inside a guarded copy; any other SIGBUS
// still ends the process as it would without it.
TEST(MappedTruncation, OtherBusErrorsAreNotSwallowed) {
    TempFolder dir;
    const std::string path = dir.file("plain.bin");
    writeAll(path, std::string(3 * pageSize(), 'a'));
    struct Case {
        const char* what;
        std::function<void()> act;
    };
    const std::vector<Case> cases = {
        {"a fault on a mapping no copy guards",
         [&] {
             int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
             auto* p = static_cast<volatile const char*>(
                 ::mmap(nullptr, 3 * pageSize(), PROT_READ, MAP_SHARED, fd, 0));
             (void)::ftruncate(fd, 0);
             (void)p[2 * pageSize()];
         }},
        {"a signal sent by raise", [] { ::raise(SIGBUS); }},
    };
    // Under AddressSanitizer the handler before ours is the sanitizer's, which
    // reports the fault and exits with 1 instead of dying by the signal.
#if defined(__SANITIZE_ADDRESS__)
    const std::vector<int> ends = {128 + SIGBUS, 1};
#else
    const std::vector<int> ends = {128 + SIGBUS};
#endif
    for (const Case& c : cases) {
        EXPECT_THAT(ends, ::testing::Contains(inChild([&]() -> std::string {
                        char b = 0;
                        char src = 'z';
                        if (!copyFromMapping(&b, &src, 1) || b != 'z') // installs the handler
                            return "a guarded copy of good memory failed";
                        c.act();
                        return "survived";
                    })))
            << c.what;
    }
}

TEST(MappedTruncation, GuardedCopyAnswersFalseOnlyForPagesPastTheEnd) {
    TempFolder dir;
    const std::string path = dir.file("pages.bin");
    const std::uint64_t page = pageSize();
    std::string bytes(4 * page, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(i * 7);
    writeAll(path, bytes);
    EXPECT_EQ(inChild([&]() -> std::string {
                  int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
                  const auto* p = static_cast<const char*>(
                      ::mmap(nullptr, 4 * page, PROT_READ, MAP_SHARED, fd, 0));
                  if (p == MAP_FAILED)
                      return "mmap failed";
                  std::string out(2 * page, '\0');
                  if (!copyFromMapping(out.data(), p + page / 2, out.size()) ||
                      out != bytes.substr(page / 2, out.size()))
                      return "a copy within the file went wrong";
                  (void)::ftruncate(fd, static_cast<off_t>(2 * page));
                  struct Probe {
                      std::uint64_t off, n;
                      bool ok;
                  };
                  const Probe probes[] = {
                      {0, 2 * page, true},      // everything left
                      {2 * page - 1, 2, false}, // straddles the end
                      {3 * page, 16, false},    // wholly past it
                      {page, page, true},       // still good beside the faults
                  };
                  for (const Probe& pr : probes) {
                      std::string got(pr.n, '\0');
                      const bool ok = copyFromMapping(got.data(), p + pr.off, pr.n);
                      if (ok != pr.ok)
                          return "probe at " + std::to_string(pr.off) + " answered " +
                                 (ok ? "true" : "false");
                      if (ok && got != bytes.substr(pr.off, pr.n))
                          return "probe at " + std::to_string(pr.off) + " copied wrong bytes";
                  }
                  return "";
              }),
              0);
}

} // namespace
} // namespace cofferly::tablestore::test
