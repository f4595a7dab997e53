#pragma once
// The byte-range lock offsets every program sharing these files uses (the
// table of DbfTable.h says which lock lies where). They are part of the file
// formats: other programs lock the same bytes, so they never change.

#include <cstdint>

namespace cofferly::tablestore::locks {

// Header/append lock of a table with a structural index, the index lock of
// a .cdx; record n of such a table locks kNewerHeader - n.
inline constexpr std::uint64_t kNewerHeader = 0x7FFFFFFE;
// Header/append lock of a table without one; its records lock
// kOlderHeader + the record's file offset.
inline constexpr std::uint64_t kOlderHeader = 0x40000000;
// The whole-table lock: covers every header and record byte of both schemes.
inline constexpr std::uint64_t kTableStart = 0x40000000;
inline constexpr std::uint64_t kTableLength = 0x3FFFFFFF;
// One per open handle: shared for a shared handle, exclusive for exclusive use.
inline constexpr std::uint64_t kPresence = 0x7FFFFFFF;
// The memo-file append lock (while the .fpt is below 1 GiB).
inline constexpr std::uint64_t kMemoAppend = 0x40000000;
// The index lock of a .cdx; also where the index file must end.
inline constexpr std::uint64_t kIndex = 0x7FFFFFFE;

} // namespace cofferly::tablestore::locks
