/*
 * Keeps a cursor over a table's records, in record-number order or along an index order, and
 * offers moves, searches, field reads, full passes and writes on top of it. A move works out a
 * position, passes over hidden records and only then commits it to the cursor fields. Reads of the
 * current record share one cached image, tied to the record number it was loaded for. Changes go
 * through a key check, then the stored record, then the index entries. An m_order of -1 means
 * record order, and at end of file the cursor stands one past the live count.
 */
#include "tablestore/table/WorkArea.h"

#include "tablestore/io/Errors.h"
#include "tablestore/text/Text.h"

#include <algorithm>
#include <cstring>
#include <set>

namespace cofferly::tablestore {

namespace {

// Gives error messages a form such as "tag NAME (UPPER(NAME) FOR AGE > 3)"; the FOR part is left
// out when the tag has no condition.
std::string describeTag(const Order& o) {
    std::string s = "tag " + o.tag().name + " (" + o.tag().keyExpr;
    if (!o.tag().forExpr.empty())
        s += " FOR " + o.tag().forExpr;
    return s + ")";
}

} // namespace

// An index outside the layout reads as NULL here, whereas WorkArea::value() fails on it.
FieldValue RawRecordView::fieldValue(int index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= m_l.fields.size())
        return Null{};
    return decodeField(m_l, m_l.fields[static_cast<std::size_t>(index)], m_rec, m_cp, m_memo, true,
                       m_path);
}

namespace {

// The general reader of a scan's records, for what ScanRecord does not
// read inline.
class LayoutReader final : public ScanReader {
public:
    // Keeps references and a plain pointer, not copies, so a reader must not outlive what it was
    // built from; scan() makes one on its stack for each pass.
    LayoutReader(const DbfLayout& l, const CodePage& cp, const MemoIo* memo,
                 const std::string& path)
        : m_l(l), m_cp(cp), m_memo(memo), m_path(path) {}

    bool isNull(std::string_view rec, int field) const override {
        return fieldIsNull(m_l, layoutOf(field), rec);
    }
    FieldValue value(std::string_view rec, int field) const override {
        return decodeField(m_l, layoutOf(field), rec, m_cp, m_memo, false, m_path);
    }
    Decimal number(std::string_view rec, int field) const override {
        return decodeNumber(m_l, layoutOf(field), rec, m_path);
    }
    cofferly::Date date(std::string_view rec, int field) const override {
        const FieldLayout& f = layoutOf(field);
        // With other types refused up front, NULL is the case left over at the end, and no memo
        // reader has to be passed.
        if (f.def.type != FieldType::Date && f.def.type != FieldType::DateTime)
            fail(err::kTypeMismatch, m_path, "date of " + f.def.name, "not a date field");
        FieldValue v = decodeField(m_l, f, rec, m_cp, nullptr, true, m_path);
        if (const auto* d = std::get_if<cofferly::Date>(&v))
            return *d;
        if (const auto* t = std::get_if<cofferly::DateTime>(&v))
            return t->date();
        return {}; // NULL
    }
    // The result is a view into `rec`: it is good only as long as the caller's record bytes stay
    // in place.
    std::string_view bytes(std::string_view rec, int field) const override {
        const FieldLayout& f = layoutOf(field);
        return rec.substr(f.offset, static_cast<std::size_t>(f.def.width));
    }

private:
    const FieldLayout& layoutOf(int field) const {
        if (field < 0 || static_cast<std::size_t>(field) >= m_l.fields.size())
            fail(err::kVariableNotFound, m_path, "read field",
                 "no field number " + std::to_string(field));
        return m_l.fields[static_cast<std::size_t>(field)];
    }

    const DbfLayout& m_l;
    const CodePage& m_cp;
    const MemoIo* m_memo;
    const std::string& m_path;
};

// Bytes of records a scan copies at a time: small enough to stay in the
// processor's cache while they are decoded.
constexpr std::size_t kScanBlockBytes = 64 * 1024;

} // namespace

// The code page is chosen from m_layout because the `layout` parameter has been moved from by
// then, so m_layout has to be declared before m_cp. A null `settings` selects the area's own
// m_ownSettings; a given one is kept by address and must outlive this object.
WorkArea::WorkArea(std::string alias, std::string path, DbfLayout layout, AccessSettings* settings)
    : m_alias(std::move(alias)), m_path(std::move(path)), m_layout(std::move(layout)),
      m_cp(CodePage::forMark(m_layout.codePageMark)),
      m_settings(settings ? settings : &m_ownSettings) {}

// The part before the arrow or dot is dropped without being compared with the alias, so "x->name"
// and "name" give the same index. Case is ignored, and -1 means no such field.
int WorkArea::fieldIndex(std::string_view name) const {
    // "alias.field" and "alias->field" name a field of this table too.
    if (auto arrow = name.find("->"); arrow != std::string_view::npos)
        name = name.substr(arrow + 2);
    else if (auto dot = name.find('.'); dot != std::string_view::npos)
        name = name.substr(dot + 1);
    for (std::size_t i = 0; i < m_layout.fields.size(); ++i)
        if (text::equalsNoCase(m_layout.fields[i].def.name, name))
            return static_cast<int>(i);
    return -1;
}

std::vector<TagDef> WorkArea::tags() const {
    std::vector<TagDef> out;
    for (const auto& o : m_orders)
        out.push_back(o->tag());
    return out;
}

// --- positions --------------------------------------------------------------

bool WorkArea::isDeletedRecord(std::uint32_t recno) const {
    // The cached image answers only when it was loaded for this very record and recordStable()
    // still vouches for it; otherwise the mark is read afresh.
    if (recno == m_recno && m_haveRec && m_recOf == recno && recordStable(recno))
        return m_rec[0] == static_cast<char>(kDeletedMark);
    return recordDeleted(recno);
}

// Loads into m_scratch and not m_rec, so looking at other records during a skip leaves the current
// record's cached image alone.
bool WorkArea::recordDeleted(std::uint32_t recno) const {
    loadRecord(recno, m_scratch);
    return m_scratch[0] == static_cast<char>(kDeletedMark);
}

// The setting is tested first, so no record is read for its mark when deleted records are shown.
bool WorkArea::hidden(std::uint32_t recno) const {
    return m_settings->deletedHidden && isDeletedRecord(recno);
}

// Gives nullopt when the tag's FOR condition leaves the record out. A failing expression keeps its
// error number and gains the tag and path in its message. A recno of 0 stands for a record that
// has no number yet.
std::optional<std::string> WorkArea::keyFor(const Order& o, const std::string& rec,
                                            std::uint32_t recno) const {
    RawRecordView view(m_layout, rec, recno, *m_cp, memoReader(), m_path);
    try {
        return o.keyOf(view);
    } catch (const Failure& f) {
        throw Failure(f.number(), f.message() + " [" + describeTag(o) + ", " + m_path + "]");
    }
}

// Reuses m_here when it belongs to the current record. Otherwise, as after go() or setOrder(), the
// key is worked out from the record. positionKey() ignores FOR, so a skip can start even from a
// record the tag does not list.
WorkArea::Pos WorkArea::currentPos() const {
    if (m_order >= 0 && m_here && m_here->recno == m_recno)
        return *m_here;
    Pos p{m_recno, {}};
    if (m_order >= 0) {
        const Order& o = *m_orders[static_cast<std::size_t>(m_order)];
        RawRecordView view(m_layout, currentRecord(), m_recno, *m_cp, memoReader(), m_path);
        p.key = o.positionKey(view);
    }
    return p;
}

// In record order a position is just a number with an empty key; with a tag it carries the key
// too, which next() and prev() need to find the neighbour.
std::optional<WorkArea::Pos> WorkArea::firstPos() {
    if (m_order < 0)
        return liveCount() > 0 ? std::optional<Pos>(Pos{1, {}}) : std::nullopt;
    auto e = m_orders[static_cast<std::size_t>(m_order)]->first();
    return e ? std::optional<Pos>(Pos{e->recno, e->key}) : std::nullopt;
}

std::optional<WorkArea::Pos> WorkArea::lastPos() {
    if (m_order < 0) {
        std::uint32_t n = liveCount();
        return n > 0 ? std::optional<Pos>(Pos{n, {}}) : std::nullopt;
    }
    auto e = m_orders[static_cast<std::size_t>(m_order)]->last();
    return e ? std::optional<Pos>(Pos{e->recno, e->key}) : std::nullopt;
}

std::optional<WorkArea::Pos> WorkArea::nextPos(const Pos& p) {
    // Tables only grow while open shared: within the count last read the
    // next record exists without a look at the header.
    if (m_order < 0)
        return p.recno < m_layout.recordCount || p.recno < liveCount()
                   ? std::optional<Pos>(Pos{p.recno + 1, {}})
                   : std::nullopt;
    auto e = m_orders[static_cast<std::size_t>(m_order)]->next(IndexEntry{p.key, p.recno});
    return e ? std::optional<Pos>(Pos{e->recno, e->key}) : std::nullopt;
}

std::optional<WorkArea::Pos> WorkArea::prevPos(const Pos& p) {
    if (m_order < 0)
        return p.recno > 1 ? std::optional<Pos>(Pos{p.recno - 1, {}}) : std::nullopt;
    auto e = m_orders[static_cast<std::size_t>(m_order)]->prev(IndexEntry{p.key, p.recno});
    return e ? std::optional<Pos>(Pos{e->recno, e->key}) : std::nullopt;
}

// An empty position passes straight through, so callers can chain this onto firstPos() or
// nextPos() and test only the final result.
std::optional<WorkArea::Pos> WorkArea::visibleForward(std::optional<Pos> p) {
    while (p && hidden(p->recno))
        p = nextPos(*p);
    return p;
}

std::optional<WorkArea::Pos> WorkArea::visibleBackward(std::optional<Pos> p) {
    while (p && hidden(p->recno))
        p = prevPos(*p);
    return p;
}

void WorkArea::moveTo(const std::optional<Pos>& p) {
    m_found = false;
    m_haveRec = false;
    m_bof = false;
    if (!p) {
        setEof();
        return;
    }
    // Checked before m_recno changes, so an index entry beyond the end fails with the cursor still
    // on its old record number.
    requireRecord(p->recno);
    m_recno = p->recno;
    m_eof = false;
    m_here = p;
}

// The remembered count is tried before the live one. With 10 remembered and 12 live, record 11
// passes on the second test and record 13 is reported as corruption; 0 is refused because records
// are numbered from 1.
void WorkArea::requireRecord(std::uint32_t recno) const {
    // Tables only grow while open: a number within the count last read needs
    // no fresh look at the header.
    if (recno == 0 || (recno > m_layout.recordCount && recno > liveCount()))
        reportCorruption(err::kIndexMismatch, m_path,
                         "an index entry names record " + std::to_string(recno) +
                             ", beyond the table's end");
}

// In a table of 5 records this leaves m_recno at 6. m_bof is not touched, so each caller decides
// it.
void WorkArea::setEof() {
    m_here.reset();
    m_recno = liveCount() + 1;
    m_eof = true;
    m_haveRec = false;
}

void WorkArea::resetPosition() {
    m_recno = liveCount() + 1;
    m_eof = true;
    m_bof = true;
    m_found = false;
    m_haveRec = false;
}

void WorkArea::goTop() {
    moveTo(visibleForward(firstPos()));
    // Being at end of file after this move means that no record is visible, and then both ends are
    // reported at once.
    m_bof = m_eof;
}

void WorkArea::goBottom() {
    moveTo(visibleBackward(lastPos()));
    m_bof = m_eof;
}

// Hidden records are not skipped here: a deleted record can be reached by its number even while
// moves pass over it. m_here is cleared, so the next ordered move works out the key for the new
// place.
void WorkArea::go(std::uint32_t recno) {
    if (recno == 0 || recno > liveCount())
        fail(err::kIndexProblem, m_path, "go " + std::to_string(recno), "record is out of range");
    m_found = false;
    m_haveRec = false;
    m_bof = false;
    m_eof = false;
    m_recno = recno;
    m_here.reset();
}

void WorkArea::skip(std::int64_t n) {
    m_found = false;
    m_haveRec = false;
    // The position stays, but m_found is already cleared and the cached image dropped, so the next
    // read loads the record again.
    if (n == 0)
        return;
    if (n > 0) {
        if (m_eof)
            return; // already past the last record: stays at eof
        m_bof = false;
        if (m_order < 0) {
            // Record order: plain numbers, no index entry to carry along.
            std::uint32_t r = m_recno;
            for (std::int64_t i = 0; i < n; ++i) {
                // Each step passes over hidden records without counting them: from record 3 with
                // record 4 hidden, skip(1) raises r to 4, loops, and stops at 5. m_recno is set
                // only after the last step.
                do {
                    if (r >= m_layout.recordCount && r >= liveCount()) {
                        setEof();
                        return;
                    }
                    ++r;
                } while (hidden(r));
            }
            m_recno = r;
            m_here.reset();
            return;
        }
        Pos p = currentPos();
        for (std::int64_t i = 0; i < n; ++i) {
            auto q = visibleForward(nextPos(p));
            if (!q) {
                setEof();
                return;
            }
            p = std::move(*q);
        }
        // Only the landing place is checked here, before the cursor fields change.
        requireRecord(p.recno);
        m_recno = p.recno;
        m_here = std::move(p);
        return;
    }
    std::optional<Pos> p;
    std::int64_t steps = -n;
    // From end of file the last visible record is itself the first step back. With 10 visible
    // records in record order, skip(-3) lands on 10, leaves two steps, and ends on 8.
    if (m_eof) {
        p = visibleBackward(lastPos());
        --steps;
        if (!p) {
            m_bof = true; // nothing visible at all: eof and bof
            return;
        }
    } else {
        p = currentPos();
    }
    for (std::int64_t i = 0; i < steps; ++i) {
        auto q = visibleBackward(prevPos(*p));
        if (!q) {
            // Before the first record: bof, standing on the first visible one.
            goTop();
            // This must follow goTop(), which sets m_bof from m_eof and would otherwise clear it.
            m_bof = true;
            return;
        }
        p = std::move(q);
    }
    requireRecord(p->recno);
    m_eof = false;
    m_bof = false;
    m_recno = p->recno;
    m_here = std::move(p);
}

// --- order and search ---------------------------------------------------------

void WorkArea::setOrder(std::string_view tagName) {
    // The remembered key belongs to the old order and would be a wrong starting point in the new
    // one. The record number stays, so changing the order does not move the cursor. An unknown tag
    // leaves the order as it was.
    m_here.reset();
    if (tagName.empty()) {
        m_order = -1;
        return;
    }
    for (std::size_t i = 0; i < m_orders.size(); ++i) {
        if (text::equalsNoCase(m_orders[i]->tag().name, tagName)) {
            m_order = static_cast<int>(i);
            return;
        }
    }
    fail(err::kTagNotFound, m_path, "set order to " + std::string(tagName),
         "no tag " + std::string(tagName));
}

std::string WorkArea::order() const {
    return m_order < 0 ? std::string() : m_orders[static_cast<std::size_t>(m_order)]->tag().name;
}

// Builds the bytes that seek() compares with the start of each key. `possible` turns false when
// the text cannot match any key in full, though the bytes still serve to find the nearest place.
std::string WorkArea::seekBytes(const Order& o, const FieldValue& key, bool& possible) const {
    const Order& k = o;
    possible = true;
    if (k.kind() == KeyKind::Character && std::holds_alternative<std::string>(key)) {
        // Converted before it is measured, so the length is counted in the table's code page and
        // not in UTF-8 bytes.
        std::string text = m_cp->fromUtf8(std::get<std::string>(key));
        const bool exact = m_settings->exactCompare;
        if (exact) {
            while (!text.empty() && text.back() == ' ')
                text.pop_back();
        }
        // For a value length of 5, "SMITH" plus two blanks is cut to "SMITH" and may match;
        // "SMITHS" is cut to the same bytes, but `possible` becomes false.
        if (text.size() > static_cast<std::size_t>(k.valueLength())) {
            // Longer than the key: matches only when the rest is blanks.
            possible = text.find_first_not_of(' ', static_cast<std::size_t>(k.valueLength())) ==
                       std::string::npos;
            text.resize(static_cast<std::size_t>(k.valueLength()));
        }
        std::string bytes = encodeSeekKey(k.kind(), k.keyLength(), FieldValue(text), k.nullable());
        // Padding to the full key length makes the comparison cover the whole key, so with exact
        // compare "AB" does not match a key "ABC".
        if (exact)
            bytes.resize(static_cast<std::size_t>(k.keyLength()), ' ');
        return bytes;
    }
    return encodeSeekKey(k.kind(), k.keyLength(), key, k.nullable());
}

// Lands on the first visible match. On a miss it lands on the next visible entry when nearSearch
// is set, and at end of file otherwise.
bool WorkArea::seek(const FieldValue& key) {
    if (m_order < 0)
        fail(err::kNoOrder, m_path, "seek");
    Order& o = *m_orders[static_cast<std::size_t>(m_order)];
    // Without a key of the tag's kind every answer would be a guess.
    if (const std::string why = o.keyProblem(); !why.empty())
        fail(err::kIndexMismatch, m_path, "seek on tag " + o.tag().name, why);
    bool possible = true;
    const std::string bytes = seekBytes(o, key, possible);
    auto e = o.seek(bytes);
    while (e && hidden(e->recno))
        e = o.next(*e);
    // Tested after the hidden entries are passed, since that walk may have left the matching keys
    // behind.
    const bool hit = possible && e && e->key.compare(0, bytes.size(), bytes) == 0;
    if (hit || (e && m_settings->nearSearch))
        moveTo(Pos{e->recno, e->key});
    else
        moveTo(std::nullopt);
    // moveTo() clears m_found, so the result is recorded after the move.
    m_found = hit;
    return hit;
}

// --- reading ------------------------------------------------------------------

const std::string& WorkArea::currentRecord() const {
    // The image is loaded again when it is absent, belongs to another record or is no longer
    // stable. The returned reference is to m_rec itself, so its content changes with the next
    // load.
    if (!m_haveRec || m_recOf != m_recno || !recordStable(m_recno)) {
        loadRecord(m_recno, m_rec);
        m_haveRec = true;
        m_recOf = m_recno;
    }
    return m_rec;
}

// The field number is checked before end of file is, so a bad number fails even there; a good one
// gives the field's blank value.
FieldValue WorkArea::value(int field) const {
    if (field < 0 || static_cast<std::size_t>(field) >= m_layout.fields.size())
        fail(err::kVariableNotFound, m_path, "read field",
             "no field number " + std::to_string(field));
    const FieldLayout& f = m_layout.fields[static_cast<std::size_t>(field)];
    if (m_eof)
        return blankValue(f.def);
    return decodeField(m_layout, f, currentRecord(), *m_cp, memoReader(), false, m_path);
}

bool WorkArea::deleted() const {
    return !m_eof && currentRecord()[0] == static_cast<char>(kDeletedMark);
}

bool WorkArea::isNull(int field) const {
    if (field < 0 || static_cast<std::size_t>(field) >= m_layout.fields.size())
        fail(err::kVariableNotFound, m_path, "read field",
             "no field number " + std::to_string(field));
    return !m_eof &&
           fieldIsNull(m_layout, m_layout.fields[static_cast<std::size_t>(field)], currentRecord());
}

// --- one pass -------------------------------------------------------------------

void WorkArea::loadRecords(std::uint32_t first, std::uint32_t n, char* out) const {
    // Record first + i goes to i * recordLength, so `out` needs room for n * recordLength bytes,
    // and loadRecord() has to deliver at least one full record length each time.
    std::string rec;
    for (std::uint32_t i = 0; i < n; ++i) {
        loadRecord(first + i, rec);
        std::memcpy(out + static_cast<std::size_t>(i) * m_layout.recordLength, rec.data(),
                    m_layout.recordLength);
    }
}

// Visits records in number order whatever tag is set, and leaves the cursor alone. The count is
// taken once, so records appended during the pass are not visited. A visit that returns false ends
// the pass.
void WorkArea::scan(const std::function<bool(const ScanRecord&)>& visit) {
    const std::uint32_t count = liveCount();
    const std::size_t len = m_layout.recordLength;
    if (count == 0 || len == 0)
        return;
    // Records of 100 bytes give 65536 / 100 = 655 per block; a table of 20 such records gets 20.
    // The early return above keeps count at 1 or more, which clamp() needs for its bounds.
    const auto perBlock =
        static_cast<std::uint32_t>(std::clamp<std::size_t>(kScanBlockBytes / len, 1, count));
    // One buffer per pass (a visit may start another pass over this table).
    std::vector<char> block(perBlock * len);
    const LayoutReader reader(m_layout, *m_cp, memoReader(), m_path);
    const std::vector<ScanField> fields = scanFields(m_layout);
    ScanRecord row(reader, fields.data(), fields.size());
    const bool hideMarked = m_settings->deletedHidden;
    for (std::uint32_t first = 1; first <= count; first += perBlock) {
        // The last block is cut to what is left: with 1000 records and 655 per block, the second
        // starts at 656 and holds 345.
        const std::uint32_t n = std::min(perBlock, count - first + 1);
        loadRecords(first, n, block.data());
        for (std::uint32_t i = 0; i < n; ++i) {
            const char* rec = block.data() + static_cast<std::size_t>(i) * len;
            if (hideMarked && rec[0] == static_cast<char>(kDeletedMark))
                continue;
            // The same row object and buffer serve the whole pass, so a visit that wants to keep
            // record bytes must copy them.
            row.at(std::string_view(rec, len), first + i);
            if (!visit(row))
                return;
        }
    }
}

// --- writing ------------------------------------------------------------------

void WorkArea::checkKeys(const std::string& rec, std::uint32_t recno) const {
    // Cleared first, so a failure part way through cannot leave a half-filled key list marked as
    // usable.
    m_checkedKeys.valid = false;
    m_checkedKeys.keys.resize(m_orders.size());
    for (std::size_t i = 0; i < m_orders.size(); ++i) {
        const auto& o = m_orders[i];
        auto& key = m_checkedKeys.keys[i];
        key = keyFor(*o, rec, recno);
        if (!key || !o->tag().candidate)
            continue;
        // All entries with an equal key are walked, because the record's own entry may be among
        // them and is no conflict. For a new record recno is 0, so an equal key held by any
        // numbered record is a violation.
        for (auto e = o->seek(*key); e && e->key == *key; e = o->next(*e)) {
            if (e->recno != recno)
                fail(err::kUniquenessViolated, m_path, "write",
                     "uniqueness of index " + o->tag().name + " is violated");
        }
    }
    // Every key worked out: a new record's index update may take them.
    if (recno == 0) {
        m_checkedKeys.rec = rec;
        m_checkedKeys.valid = true;
    }
}

void WorkArea::updateIndexes(std::uint32_t recno, const std::string* oldRec,
                             const std::string& newRec) {
    if (m_orders.empty())
        return;
    // One hold spans the updates of all tags; without tags the lock is not taken at all.
    auto hold = holdIndex();
    indexRecord(recno, oldRec, newRec);
}

void WorkArea::indexRecord(std::uint32_t recno, const std::string* oldRec,
                           const std::string& newRec) {
    for (const auto& o : m_orders) {
        // A null oldRec means a new record, which has no earlier entry. Both keys are worked out
        // before this tag is touched. Equal keys need no work; a key on one side only means the
        // record enters or leaves the FOR condition; two different keys mean a remove and then an
        // insert.
        std::optional<std::string> before = oldRec ? keyFor(*o, *oldRec, recno) : std::nullopt;
        std::optional<std::string> after = keyFor(*o, newRec, recno);
        if (before == after)
            continue;
        if (before)
            o->remove(IndexEntry{*before, recno});
        if (after)
            o->insert(IndexEntry{*after, recno});
    }
}

void WorkArea::writeCurrent(const std::function<void(std::string&)>& change,
                            std::string_view operation) {
    checkWritable(operation);
    if (m_eof)
        fail(err::kIndexProblem, m_path, operation, "no current record (end of file)");
    const std::uint32_t recno = m_recno;
    // The lock comes before the load, so `change` works on the bytes as they stand under the lock
    // and not on an older cached image.
    auto hold = holdRecord(recno, operation);
    std::string before;
    loadRecord(recno, before);
    std::string after = before;
    change(after);
    // A change that alters nothing, such as deleting a record already marked, stops here without a
    // write.
    if (after == before)
        return;
    // Has to come before storeRecord(), so that a duplicate candidate key is refused while the
    // stored record is still as it was.
    checkKeys(after, recno);
    storeRecord(recno, after);
    m_here.reset(); // its keys may have changed
    updateIndexes(recno, &before, after);
    m_rec = after;
    m_haveRec = true;
    m_recOf = recno;
}

// The value is encoded inside the callback, into the image that writeCurrent() has loaded under
// the record lock.
void WorkArea::replace(int field, const FieldValue& v) {
    if (field < 0 || static_cast<std::size_t>(field) >= m_layout.fields.size())
        fail(err::kVariableNotFound, m_path, "replace", "no field number " + std::to_string(field));
    const FieldLayout& f = m_layout.fields[static_cast<std::size_t>(field)];
    writeCurrent(
        [&](std::string& rec) { encodeField(m_layout, f, rec, v, *m_cp, memoWriter(), m_path); },
        "replace " + f.def.name);
}

// Only the mark in the first byte changes. It still takes the full write path, because a tag's key
// or condition may depend on the mark.
void WorkArea::deleteRecord() {
    writeCurrent([](std::string& rec) { rec[0] = static_cast<char>(kDeletedMark); }, "delete");
}

void WorkArea::recall() {
    writeCurrent([](std::string& rec) { rec[0] = static_cast<char>(kActiveMark); }, "recall");
}

void WorkArea::standOnAppended(std::uint32_t recno, const std::string& rec) {
    m_recno = recno;
    m_here.reset();
    m_eof = false;
    m_bof = false;
    m_found = false;
    // The stored image becomes the cached one, so the first read after an append needs no load.
    m_rec = rec;
    m_haveRec = true;
    m_recOf = recno;
}

void WorkArea::appendRecord(std::string rec) {
    checkKeys(rec, 0);
    // storeAppend() takes `rec` by reference and may fill in counter values, so the image cached
    // afterwards is the one that was stored.
    std::uint32_t recno = storeAppend(
        rec, [this](std::uint32_t n, const std::string& r) { updateIndexes(n, nullptr, r); });
    standOnAppended(recno, rec);
}

void WorkArea::appendBlank() {
    checkWritable("append blank");
    appendRecord(blankRecord(m_layout));
}

std::string WorkArea::buildRecord(const std::vector<std::pair<std::string, FieldValue>>& values) {
    std::string rec = blankRecord(m_layout);
    const auto& fields = m_layout.fields;
    int i = -1;
    for (const auto& [name, v] : values) {
        // Values mostly come in the table's own field order: the field
        // after the last one named is looked at before the whole list.
        const auto next = static_cast<std::size_t>(i + 1);
        if (next < fields.size() && text::equalsNoCase(fields[next].def.name, name))
            i = static_cast<int>(next);
        else
            i = fieldIndex(name);
        // Names the table lacks are passed over without an error. i is then -1, so the next value
        // is tried against field 0 first.
        if (i < 0)
            continue;
        const FieldLayout& f = m_layout.fields[static_cast<std::size_t>(i)];
        if (f.def.autoinc)
            continue; // the counter gives the value
        encodeField(m_layout, f, rec, v, *m_cp, memoWriter(), m_path);
    }
    return rec;
}

void WorkArea::appendFrom(const std::vector<std::pair<std::string, FieldValue>>& values) {
    checkWritable("append");
    appendRecord(buildRecord(values));
}

std::uint32_t WorkArea::appendBatch(const std::vector<NewRecord>& records, std::uint32_t* counted) {
    checkWritable("append");
    std::vector<std::string> recs;
    recs.reserve(records.size());
    for (const NewRecord& r : records) {
        recs.push_back(buildRecord(r.values));
        if (r.deleted)
            recs.back()[0] = static_cast<char>(kDeletedMark);
    }
    // An empty batch writes nothing, leaves the cursor alone and returns the number the next
    // record would get.
    if (recs.empty())
        return recCount() + 1;
    // Candidate keys are checked where the store says: after the counters
    // gave their numbers (a key may hold one) and before anything is written.
    const std::uint32_t first = storeAppendBatch(
        recs, [this](const std::vector<std::string>& complete) { checkNewKeys(complete); },
        [this, counted](std::uint32_t from, const std::vector<std::string>& written) {
            // Set before any index work, so the caller still learns the first number if that work
            // fails. The update may run once per record, and the test for 0 keeps the first value.
            if (counted && *counted == 0)
                *counted = from;
            if (m_orders.empty())
                return;
            auto hold = holdIndex();
            indexBatch(from, written);
        });
    // The cursor ends on the last new record: a first number of 11 with 3 records gives 13.
    standOnAppended(first + static_cast<std::uint32_t>(recs.size()) - 1, recs.back());
    return first;
}

void WorkArea::checkNewKeys(const std::vector<std::string>& recs) const {
    for (const auto& o : m_orders) {
        if (!o->tag().candidate)
            continue;
        std::set<std::string> keys;
        for (const std::string& rec : recs) {
            auto key = keyFor(*o, rec, 0);
            if (!key)
                continue;
            const bool twice = !keys.insert(*key).second;
            // The set finds keys repeated within the batch, which the index cannot show because
            // none of these records is in it yet. seek() may return a later key, hence the
            // equality test.
            std::optional<IndexEntry> held = twice ? std::nullopt : o->seek(*key);
            if (twice || (held && held->key == *key))
                fail(err::kUniquenessViolated, m_path, "write",
                     "uniqueness of index " + o->tag().name + " is violated");
        }
    }
}

void WorkArea::indexBatch(std::uint32_t first, const std::vector<std::string>& recs) {
    for (std::size_t i = 0; i < recs.size(); ++i)
        indexRecord(first + static_cast<std::uint32_t>(i), nullptr, recs[i]);
}

// Stores the batch one record at a time, each with its own key check and index update. A refusal
// at the third record therefore leaves the first two in the table.
std::uint32_t WorkArea::storeAppendBatch(
    std::vector<std::string>& recs,
    const std::function<void(const std::vector<std::string>&)>& checkKeys,
    const std::function<void(std::uint32_t, const std::vector<std::string>&)>& indexUpdate) {
    std::uint32_t first = 0;
    for (std::string& rec : recs) {
        checkKeys({rec});
        const std::uint32_t n = storeAppend(rec, [&](std::uint32_t recno, const std::string& r) {
            indexUpdate(recno, std::vector<std::string>{r});
        });
        // Record numbers start at 1, so 0 can mean that nothing has been stored yet.
        if (first == 0)
            first = n;
    }
    return first;
}

} // namespace cofferly::tablestore
