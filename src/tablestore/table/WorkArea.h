#pragma once
// WorkArea: the navigation, search and write logic that DBF tables and work
// tables share. Records are kept in DBF record layout by both, so one codec
// and one set of rules serve them; a subclass supplies the storage (records,
// memos, locks) and the tag orders.
//
// Position: m_recno is the current record (1-based); at eof it is
// count + 1. bof is set by a skip backwards past the first record, which
// leaves the work area on the first record. found is set by seek and reset
// by every other move.

#include "tablestore/dbf/CodePage.h"
#include "tablestore/dbf/DbfLayout.h"
#include "tablestore/dbf/FieldCodec.h"
#include "tablestore/table/Order.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace cofferly::tablestore {

// A record in layout form, as key expressions read it (code-page text).
class RawRecordView final : public RecordView {
public:
    RawRecordView(const DbfLayout& l, const std::string& rec, std::uint32_t recno,
                  const CodePage& cp, const MemoIo* memo, const std::string& path)
        : m_l(l), m_rec(rec), m_recno(recno), m_cp(cp), m_memo(memo), m_path(path) {}
    FieldValue fieldValue(int index) const override;
    bool isDeleted() const override {
        return !m_rec.empty() && m_rec[0] == static_cast<char>(kDeletedMark);
    }
    std::uint32_t recNo() const override { return m_recno; }

private:
    const DbfLayout& m_l;
    const std::string& m_rec;
    std::uint32_t m_recno;
    const CodePage& m_cp;
    const MemoIo* m_memo;
    const std::string& m_path;
};

class WorkArea : public Table {
public:
    const std::string& alias() const override { return m_alias; }
    const std::string& path() const override { return m_path; }
    const std::vector<FieldDef>& fields() const override { return m_layout.defs; }
    int fieldIndex(std::string_view name) const override;
    std::vector<TagDef> tags() const override;

    std::uint32_t recNo() const override { return m_recno; }
    bool eof() const override { return m_eof; }
    bool bof() const override { return m_bof; }
    bool found() const override { return m_found; }
    void goTop() override;
    void goBottom() override;
    void go(std::uint32_t recno) override;
    void skip(std::int64_t n = 1) override;

    void setOrder(std::string_view tagName) override;
    std::string order() const override;
    bool seek(const FieldValue& key) override;
    using Table::seek;

    FieldValue value(int field) const override;
    using Table::value;
    bool deleted() const override;
    bool isNull(int field) const override;
    void scan(const std::function<bool(const ScanRecord&)>& visit) override;

    void appendBlank() override;
    void appendFrom(const std::vector<std::pair<std::string, FieldValue>>& values) override;
    std::uint32_t appendBatch(const std::vector<NewRecord>& records,
                              std::uint32_t* counted = nullptr) override;
    void replace(int field, const FieldValue& v) override;
    using Table::replace;
    void deleteRecord() override;
    void recall() override;

    AccessSettings& settings() override { return *m_settings; }

    const DbfLayout& layout() const { return m_layout; }
    const CodePage& codePage() const { return *m_cp; }
    // Every tag order, in tag-definition order.
    const std::vector<std::unique_ptr<Order>>& orders() const { return m_orders; }

protected:
    WorkArea(std::string alias, std::string path, DbfLayout layout, AccessSettings* settings);

    // --- storage, supplied by the subclass
    virtual std::uint32_t liveCount() const = 0; // fresh from storage
    virtual void loadRecord(std::uint32_t recno, std::string& out) const = 0;
    // Copies records first..first+n-1, all within the count, into `out`
    // (n x record length bytes); the default loads them one by one.
    virtual void loadRecords(std::uint32_t first, std::uint32_t n, char* out) const;
    // Whether record `recno` carries the deletion mark, read fresh.
    virtual bool recordDeleted(std::uint32_t recno) const;
    // True when a record read earlier cannot have changed (exclusive use, a
    // lock of ours, memory).
    virtual bool recordStable(std::uint32_t recno) const = 0;
    virtual const MemoIo* memoReader() const = 0;
    virtual MemoIo* memoWriter() = 0;
    virtual void checkWritable(std::string_view operation) const = 0;
    // Holds what a change of record `recno` needs (its record lock); the
    // returned object releases it. Refused: Failure 109.
    virtual std::shared_ptr<void> holdRecord(std::uint32_t recno, std::string_view operation) = 0;
    virtual void storeRecord(std::uint32_t recno, const std::string& rec) = 0;
    // Appends `rec` (autoincrement fields filled in here) and calls
    // `indexUpdate(recno, rec)` while the append is still serialised.
    virtual std::uint32_t
    storeAppend(std::string& rec,
                const std::function<void(std::uint32_t, const std::string&)>& indexUpdate) = 0;
    // Appends the records of a batch (autoincrement fields filled in here):
    // calls `checkKeys(recs)` once the records are complete and before any
    // is written, while the appends are serialised, then
    // `indexUpdate(first, recs)` before they stop being; returns the first
    // record number. The default appends them one at a time, each checked
    // before it (a refusal leaves the records before it appended).
    virtual std::uint32_t storeAppendBatch(
        std::vector<std::string>& recs,
        const std::function<void(const std::vector<std::string>&)>& checkKeys,
        const std::function<void(std::uint32_t, const std::vector<std::string>&)>& indexUpdate);
    // Brackets every change of the tag orders (the index lock).
    virtual std::shared_ptr<void> holdIndex() { return nullptr; }
    // Brings every tag in line with a changed (oldRec) or new (null) record;
    // the default updates each order entry by entry.
    virtual void indexRecord(std::uint32_t recno, const std::string* oldRec,
                             const std::string& newRec);
    // The keys of the new records first.. into every tag (under holdIndex);
    // the default indexes them one at a time.
    virtual void indexBatch(std::uint32_t first, const std::vector<std::string>& recs);

    // --- helpers for subclasses
    void addOrder(std::unique_ptr<Order> order) { m_orders.push_back(std::move(order)); }
    void clearOrders() {
        m_orders.clear();
        m_order = -1;
    }
    std::optional<std::string> keyFor(const Order& o, const std::string& rec,
                                      std::uint32_t recno) const;
    // The keys the last check of a new record found, one per order
    // (nullopt: its FOR leaves the record out), with the bytes they are
    // the keys of: the record's index update takes them when the record
    // is still those bytes (autoincrement numbers are given after the
    // check) instead of keying it again.
    struct CheckedKeys {
        std::string rec;
        std::vector<std::optional<std::string>> keys;
        bool valid = false;
    };
    mutable CheckedKeys m_checkedKeys;
    void resetPosition();
    std::string& recordBuffer() const { return m_rec; }
    const std::string& currentRecord() const;
    void forgetRecord() { m_haveRec = false; }

    std::string m_alias;
    std::string m_path;
    DbfLayout m_layout;
    const CodePage* m_cp;

private:
    struct Pos {
        std::uint32_t recno;
        std::string key;
    };
    bool hidden(std::uint32_t recno) const;
    bool isDeletedRecord(std::uint32_t recno) const;
    std::optional<Pos> firstPos();
    std::optional<Pos> lastPos();
    std::optional<Pos> nextPos(const Pos& p);
    std::optional<Pos> prevPos(const Pos& p);
    std::optional<Pos> visibleForward(std::optional<Pos> p);
    std::optional<Pos> visibleBackward(std::optional<Pos> p);
    Pos currentPos() const;
    void moveTo(const std::optional<Pos>& p);
    void setEof();
    // An index entry must name a record of the table: else 114.
    void requireRecord(std::uint32_t recno) const;
    std::string seekBytes(const Order& o, const FieldValue& key, bool& exactLength) const;
    // Checks every tag can key `rec` and that no candidate tag gets a duplicate.
    void checkKeys(const std::string& rec, std::uint32_t recno) const;
    void updateIndexes(std::uint32_t recno, const std::string* oldRec, const std::string& newRec);
    void writeCurrent(const std::function<void(std::string&)>& change, std::string_view operation);
    void appendRecord(std::string rec);
    // Refuses new records whose key a candidate tag holds already or that
    // share one among themselves (Failure 1884).
    void checkNewKeys(const std::vector<std::string>& recs) const;
    // A new record from values by field name (autoincrement fields left for
    // the counter).
    std::string buildRecord(const std::vector<std::pair<std::string, FieldValue>>& values);
    void standOnAppended(std::uint32_t recno, const std::string& rec);

    AccessSettings m_ownSettings;
    AccessSettings* m_settings;
    std::vector<std::unique_ptr<Order>> m_orders;
    int m_order = -1;
    std::uint32_t m_recno = 1;
    bool m_eof = true;
    bool m_bof = true;
    bool m_found = false;
    // Where the work area stands in the current tag (key as the index holds
    // it); lets skip() go on from the index entry without re-keying.
    std::optional<Pos> m_here;
    mutable std::string m_rec;
    mutable bool m_haveRec = false;
    mutable std::uint32_t m_recOf = 0;
    mutable std::string m_scratch; // recordDeleted's buffer, kept to spare allocations
};

} // namespace cofferly::tablestore
