#pragma once
// A work table (cursor): records in memory in DBF record layout, memo values
// in a vector (block number = position + 1), tags as MemoryOrders. It is
// gone when the object is destroyed. Its name (path()) is unique among the
// live work tables of the process, so two cursors of one alias never collide.

#include "tablestore/cursor/MemoryOrder.h"
#include "tablestore/table/WorkArea.h"

namespace cofferly::tablestore {

class CursorTable final : public WorkArea, private MemoIo {
public:
    CursorTable(std::string alias, const std::vector<FieldDef>& fields,
                const std::vector<TagDef>& tags, AccessSettings* settings);

    bool isCursor() const override { return true; }
    bool isReadOnly() const override { return false; }
    std::uint32_t recCount() override { return static_cast<std::uint32_t>(m_records.size()); }
    void flush() override {}
    bool lockRecord(std::uint32_t) override { return true; }
    bool lockRecordWait(std::uint32_t, int) override { return true; }
    void unlockRecord(std::uint32_t) override {}
    bool lockTable() override { return true; }
    bool lockTableWait(int) override { return true; }
    void unlockAll() override {}

protected:
    std::uint32_t liveCount() const override {
        return static_cast<std::uint32_t>(m_records.size());
    }
    void loadRecord(std::uint32_t recno, std::string& out) const override;
    bool recordStable(std::uint32_t) const override { return true; }
    const MemoIo* memoReader() const override { return this; }
    MemoIo* memoWriter() override { return this; }
    void checkWritable(std::string_view) const override {}
    std::shared_ptr<void> holdRecord(std::uint32_t, std::string_view) override { return nullptr; }
    void storeRecord(std::uint32_t recno, const std::string& rec) override;
    std::uint32_t
    storeAppend(std::string& rec,
                const std::function<void(std::uint32_t, const std::string&)>& indexUpdate) override;

private:
    std::string readMemo(std::uint32_t block) const override;
    std::uint32_t writeMemo(std::uint32_t type, std::string_view data) override;

    std::vector<std::string> m_records;
    std::vector<std::string> m_memos;
    std::vector<std::uint32_t> m_autoNext; // per field; 0 when not autoincrement
};

} // namespace cofferly::tablestore
