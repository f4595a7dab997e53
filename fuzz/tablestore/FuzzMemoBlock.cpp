// A memo file: its header and every block a record could point to.
#include "FuzzSupport.h"
#include "tablestore/Failure.h"
#include "tablestore/memo/MemoFile.h"

using namespace cofferly;
using namespace cofferly::tablestore;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    cofferly::fuzz::MemFile file(data, size);
    if (!file.ok())
        return 0;
    try {
        MemoFile memo;
        memo.open(file.path(), PosixFile::Access::ReadOnly);
        // A block size of 0 becomes 1, as it divides the file size below.
        std::uint32_t bs = memo.blockSize() ? memo.blockSize() : 1;
        // Goes past the end on purpose: 1000 bytes in blocks of 512 give 1 + 2, so blocks 0 to 2
        // are read.
        std::uint64_t blocks = size / bs + 2;
        for (std::uint64_t b = 0; b < blocks && b < 4096; ++b) {
            // Caught per block, so one bad block does not end the loop.
            try {
                std::uint32_t type = 0;
                memo.read(static_cast<std::uint32_t>(b), &type);
            } catch (const Failure&) {
            }
        }
        memo.read(0xFFFFFFFFu);
    } catch (const Failure&) {
    }
    return 0;
}
