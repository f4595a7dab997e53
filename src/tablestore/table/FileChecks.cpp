/*
 * Appends one line of text to the caller's list for each sign of damage in a record's fields, a
 * memo header or an index's tag directory. The three functions share no state and can be called in
 * any order. Where the input is too short or unusable to judge, they add nothing, so an empty list
 * does not prove that the check ran to its end.
 */
#include "tablestore/table/FileChecks.h"

#include "tablestore/dbf/FieldCodec.h"
#include "tablestore/io/Bytes.h"
#include "tablestore/io/PosixFile.h"

namespace cofferly::tablestore {

void fieldProblems(const DbfLayout& layout, std::string_view rec, std::uint32_t recno,
                   const CodePage& cp, const std::string& path, std::vector<std::string>& out) {
    for (const FieldLayout& f : layout.fields) {
        const FieldType t = f.def.type;
        if (t != FieldType::Numeric && t != FieldType::Float && t != FieldType::DateTime)
            continue;
        // The decoded value is thrown away: decoding is run only to see whether it fails, and the
        // loop then goes on, so one record can yield several lines.
        try {
            (void)decodeField(layout, f, rec, cp, nullptr, false, path);
        } catch (const Failure& e) {
            // The message's detail: what follows "(read): ".
            const std::string& m = e.message();
            // The marker is 8 characters long, hence at + 8. Without it the whole message is kept.
            const auto at = m.find("(read): ");
            out.push_back("record " + std::to_string(recno) + ": " +
                          (at == std::string::npos ? m : m.substr(at + 8)));
        }
    }
}

void memoHeaderProblems(std::uint32_t nextFree, std::uint32_t blockSize, std::uint64_t fileSize,
                        std::vector<std::string>& out) {
    // Both divisions below need a block size other than zero.
    if (blockSize == 0)
        return;
    // Blocks below the 512-byte header are never free; the next free block
    // starts at or before the end of the file (rounded up to a block).
    const std::uint64_t firstBlock = (512 + blockSize - 1) / blockSize;
    // With 64-byte blocks and a 1000-byte file, firstBlock is 575 / 64 = 8 and endBlock is 1063 /
    // 64 = 16, so 8 to 16 pass.
    const std::uint64_t endBlock = (fileSize + blockSize - 1) / blockSize;
    if (nextFree < firstBlock || nextFree > endBlock)
        out.push_back("memo: next free block " + std::to_string(nextFree) +
                      " is outside the file (blocks " + std::to_string(firstBlock) + " to " +
                      std::to_string(endBlock) + ")");
}

void directoryProblems(const std::string& path, std::vector<std::string>& out) {
    PosixFile file;
    if (file.open(path, PosixFile::Access::ReadOnly) != 0)
        return; // opening the index reports that
    unsigned char header[4];
    if (file.readAt(0, header, 4) < 4)
        return;
    // The first four bytes hold the root page's offset in the file, low byte first.
    const std::uint32_t root = bytes::le32(header);
    unsigned char page[12];
    if (file.readAt(root, page, sizeof page) < sizeof page)
        return;
    const std::uint16_t attr = bytes::le16(page);
    const std::uint16_t keys = bytes::le16(page + 2);
    const std::uint32_t left = bytes::le32(page + 4);
    const std::uint32_t right = bytes::le32(page + 8);
    if (keys == 0)
        out.push_back("index: the tag directory lists no tags");
    // The directory's root has no siblings, least of all itself.
    constexpr std::uint32_t kNone = 0xFFFFFFFFu;
    if ((attr & 1) != 0 && (left != kNone || right != kNone))
        out.push_back("index: the tag directory's sibling links are " + std::to_string(left) +
                      " and " + std::to_string(right) +
                      (left == root || right == root ? " (itself)" : "") + ", not none");
}

} // namespace cofferly::tablestore
