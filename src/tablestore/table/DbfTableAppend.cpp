// DbfTable's appends: one record, or a batch (durability rule 1 of
// DbfTable.h: counters, records, count, then the tags).
#include "tablestore/table/DbfTable.h"

#include "tablestore/io/Bytes.h"
#include "tablestore/io/EngineChecks.h"
#include "tablestore/io/Errors.h"
#include "tablestore/io/LockBytes.h"

#include <algorithm>

namespace cofferly::tablestore {

namespace {

constexpr std::uint64_t kNewerHeaderLock = locks::kNewerHeader;
constexpr std::uint64_t kOlderHeaderLock = locks::kOlderHeader;

} // namespace

std::uint32_t
DbfTable::storeAppend(std::string& rec,
                      const std::function<void(std::uint32_t, const std::string&)>& indexUpdate) {
    checkWritable("append");
    // A tag that cannot take the keys refuses before the record is written.
    if (m_cdx)
        m_cdx->checkWritable();
    auto header = holdHeader("append");
    // Rule 1: the count (and the counters) as they are now, under the lock.
    // (A file cut short holds fewer records than its header says: the next
    // record goes right after the last whole one, never beyond a gap.)
    const std::uint32_t n = freshCount();
    const std::uint32_t recno = n + 1;
    const std::uint64_t end = recordOffset(recno) + m_layout.recordLength;
    const std::uint64_t limit =
        m_layout.hasStructuralIndex() ? kNewerHeaderLock - recno : kOlderHeaderLock;
    if (end >= limit)
        fail(err::kWriteError, m_path, "append", "the table is full");

    writeCounters(giveCounters(std::span<std::string>(&rec, 1)));
    m_appendBuffer.assign(rec);
    m_appendBuffer.push_back(static_cast<char>(kEofMarker));
    COFFERLY_ENGINE_CHECK(m_exclusive || m_tableLocked || m_headerHeld,
                          "table write rule 1: a record is appended under the header lock");
    m_file.writeAt(recordOffset(recno), m_appendBuffer.data(), m_appendBuffer.size());
    writeHeaderCount(recno);
    m_layout.recordCount = recno;
    // The file now holds the counted record: the next count needs no fstat.
    m_knownSize = std::max(m_knownSize, end);
    try {
        indexUpdate(recno, rec);
    } catch (const Failure& f) {
        // The record is in the table (rule 1: record and count before the
        // tags); say so, with what reindex is for.
        throw Failure(f.number(), f.message() + "; record " + std::to_string(recno) +
                                      " was appended but its index keys may be incomplete "
                                      "(verify tells, reindex repairs)");
    }
    return recno;
}

DbfTable::CounterWrites DbfTable::giveCounters(std::span<std::string> recs) {
    CounterWrites counters;
    for (const auto& f : m_layout.fields) {
        if (!f.def.autoinc)
            continue;
        unsigned char d[5];
        if (m_file.readAt(f.descriptorPos + 19, d, 5) < 5)
            reportCorruption(err::kNotATable, m_path, "field descriptor is truncated");
        std::uint32_t next = bytes::le32(d);
        const std::uint32_t step = d[4] ? d[4] : 1;
        for (std::string& rec : recs) {
            encodeField(m_layout, f, rec, Decimal(static_cast<std::int32_t>(next), 0), *m_cp,
                        nullptr, m_path);
            next += step;
        }
        counters.emplace_back(f.descriptorPos + 19, next);
    }
    return counters;
}

void DbfTable::writeCounters(const CounterWrites& counters) {
    // Counters first: a crash after them costs a gap in the numbers, never
    // a number given out twice.
    for (const auto& [pos, next] : counters) {
        unsigned char v[4];
        bytes::putLe32(v, next);
        m_file.writeAt(pos, v, 4);
    }
}

void DbfTable::writeHeaderCount(std::uint32_t count) {
    // Bytes 1-7: the last-update stamp (when the session gives a date), then the count.
    unsigned char hdr[7];
    if (!copyMapped(1, hdr, 3))
        m_file.readAt(1, hdr, 3);
    if (const auto& today = settings().today) {
        const cofferly::Date d = today();
        if (!d.isEmpty()) {
            hdr[0] = static_cast<unsigned char>(d.year() % 100);
            hdr[1] = static_cast<unsigned char>(d.month());
            hdr[2] = static_cast<unsigned char>(d.day());
        }
    }
    bytes::putLe32(hdr + 3, count);
    m_file.writeAt(1, hdr, sizeof hdr);
}

std::uint32_t DbfTable::storeAppendBatch(
    std::vector<std::string>& recs,
    const std::function<void(const std::vector<std::string>&)>& checkKeys,
    const std::function<void(std::uint32_t, const std::vector<std::string>&)>& indexUpdate) {
    checkWritable("append");
    if (m_cdx)
        m_cdx->checkWritable();
    auto header = holdHeader("append");
    const std::uint32_t n = freshCount();
    const std::uint32_t first = n + 1;
    const std::uint32_t last = n + static_cast<std::uint32_t>(recs.size());
    const std::uint64_t end = recordOffset(last) + m_layout.recordLength;
    const std::uint64_t limit =
        m_layout.hasStructuralIndex() ? kNewerHeaderLock - last : kOlderHeaderLock;
    if (recs.size() > kNewerHeaderLock || end >= limit)
        fail(err::kWriteError, m_path, "append", "the table is full");

    const CounterWrites counters = giveCounters(recs);
    // The index lock from the key check to the end of the merge: no other
    // writer can give a candidate key to a record in between, so a batch
    // that passes the check is never counted with its keys refused.
    auto index = holdIndex();
    if (m_cdx)
        m_cdx->refresh();
    checkKeys(recs);
    writeCounters(counters);
    COFFERLY_ENGINE_CHECK(m_exclusive || m_tableLocked || m_headerHeld,
                          "table write rule 1: a record is appended under the header lock");

    // The records in consecutive writes of about 1 MiB, the marker after the last.
    constexpr std::size_t kChunk = 1 << 20;
    std::string out;
    out.reserve(kChunk + m_layout.recordLength + 1);
    std::uint64_t at = recordOffset(first);
    for (std::size_t i = 0; i < recs.size(); ++i) {
        out += recs[i];
        if (i + 1 == recs.size())
            out.push_back(static_cast<char>(kEofMarker));
        if (out.size() >= kChunk || i + 1 == recs.size()) {
            m_file.writeAt(at, out.data(), out.size());
            at += out.size();
            out.clear();
        }
    }
    writeHeaderCount(last);
    m_layout.recordCount = last;
    m_knownSize = std::max(m_knownSize, end);
    try {
        indexUpdate(first, recs);
    } catch (const Failure& f) {
        throw Failure(f.number(), f.message() + "; records " + std::to_string(first) + " to " +
                                      std::to_string(last) +
                                      " were appended but their index keys may be incomplete "
                                      "(verify tells, reindex repairs)");
    }
    return first;
}

} // namespace cofferly::tablestore
