/*
 * Implements the strict reads, field conversion and comparison of Value, and the cell storage of
 * Array. A Value's kind is the index of the alternative its variant holds, so the Kind enumerators
 * and the variant's alternatives must stay in the same order. The typed reads convert nothing:
 * they hand out the held alternative or end in mismatch(). Array keeps its cells row by row in one
 * vector, and at() and resize() both rely on that vector holding rows times cols cells.
 */
#include "foundation/Value.h"

#include "tablestore/Failure.h"

#include <cassert>

namespace cofferly {
namespace {

const char* kindName(Value::Kind k) {
    switch (k) {
    case Value::Kind::Logical:
        return "logical";
    case Value::Kind::Number:
        return "number";
    case Value::Kind::Text:
        return "text";
    case Value::Kind::Date:
        return "date";
    case Value::Kind::DateTime:
        return "date-time";
    case Value::Kind::Object:
        return "object";
    case Value::Kind::Array:
        return "array";
    }
    return "?";
}

// Being [[noreturn]], this can stand as the last statement of the typed reads without a return
// after it.
[[noreturn]] void mismatch(Value::Kind wanted, Value::Kind actual) {
    throw Failure(err::kTypeMismatch, std::string("Operator/operand type mismatch (") +
                                          kindName(wanted) + " wanted, " + kindName(actual) +
                                          " held).");
}

} // namespace

// --- Array

Array::Array(int r, int c) : rows(r < 0 ? 0 : r), cols(c < 1 ? 1 : c) {
    // Uses the members, which are already clamped, and not the raw parameters: Array(-1, 0) gives
    // 0 rows, 1 column and no cells.
    cells.resize(static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols));
}

// Subscripts start at 1 while the vector starts at 0. In an array of 3 rows and 2 columns, at(2,
// 1) is cell (2 - 1) * 2 + (1 - 1) = 2.
Value& Array::at(int row, int col) {
    // The runtime reports a bad subscript as an error of the statement, not a crash.
    if (row < 1 || row > rows || col < 1 || col > cols)
        throw Failure(err::kInvalidSubscript, "Invalid subscript reference.");
    return cells[static_cast<std::size_t>(row - 1) * static_cast<std::size_t>(cols) +
                 static_cast<std::size_t>(col - 1)];
}

// The cast is sound because the non-const at() changes nothing itself; the result becomes const
// again on return.
const Value& Array::at(int row, int col) const {
    return const_cast<Array*>(this)->at(row, col);
}

// A change in the number of columns shifts the place of the cells, so they are moved one by one
// into a new vector. Going from 2x2 to 2x3, cell (2, 1) moves from index 2 to index 3. New cells
// are logical false, cells outside the new bounds are lost, and references obtained from at()
// before the call are no longer valid.
void Array::resize(int r, int c) {
    r = r < 0 ? 0 : r;
    c = c < 1 ? 1 : c;
    std::vector<Value> next(static_cast<std::size_t>(r) * static_cast<std::size_t>(c));
    for (int i = 0; i < rows && i < r; ++i)
        for (int j = 0; j < cols && j < c; ++j)
            next[static_cast<std::size_t>(i) * static_cast<std::size_t>(c) +
                 static_cast<std::size_t>(j)] =
                std::move(cells[static_cast<std::size_t>(i) * static_cast<std::size_t>(cols) +
                                static_cast<std::size_t>(j)]);
    // The old `cols` is needed to find the source cells above, so the sizes change only after the
    // copying.
    rows = r;
    cols = c;
    cells = std::move(next);
}

// --- Value: typed reads

bool Value::logical() const {
    if (auto* b = std::get_if<bool>(&m_v))
        return *b;
    mismatch(Kind::Logical, kind());
}

// The reference leads into this Value and must not be used after the Value is assigned another
// content or destroyed.
const Decimal& Value::number() const {
    if (auto* d = std::get_if<Decimal>(&m_v))
        return *d;
    mismatch(Kind::Number, kind());
}

const std::string& Value::text() const {
    if (auto* s = std::get_if<std::string>(&m_v))
        return *s;
    mismatch(Kind::Text, kind());
}

cofferly::Date Value::date() const {
    if (auto* d = std::get_if<cofferly::Date>(&m_v))
        return *d;
    mismatch(Kind::Date, kind());
}

cofferly::DateTime Value::dateTime() const {
    if (auto* d = std::get_if<cofferly::DateTime>(&m_v))
        return *d;
    mismatch(Kind::DateTime, kind());
}

// An object that has been deleted gives null and not a mismatch, since the kind stays Object.
// Callers have to test the pointer.
QObject* Value::object() const {
    if (auto* o = std::get_if<ObjectRef>(&m_v))
        return o->data();
    mismatch(Kind::Object, kind());
}

const ArrayRef& Value::array() const {
    if (auto* a = std::get_if<ArrayRef>(&m_v))
        return *a;
    mismatch(Kind::Array, kind());
}

// --- fields

Value Value::fromField(const tablestore::FieldValue& f) {
    return std::visit(
        [](const auto& v) -> Value {
            using T = std::decay_t<decltype(v)>;
            // A Null keeps no trace of its field's type: a Null date arrives as logical false, so
            // date() on it throws, and toField() gives back false and not Null.
            if constexpr (std::is_same_v<T, tablestore::Null>)
                return Value(false);
            else
                return Value(v);
        },
        f);
}

tablestore::FieldValue Value::toField() const {
    switch (kind()) {
    case Kind::Logical:
        return std::get<bool>(m_v);
    case Kind::Number:
        return std::get<Decimal>(m_v);
    case Kind::Text:
        return std::get<std::string>(m_v);
    case Kind::Date:
        return std::get<cofferly::Date>(m_v);
    case Kind::DateTime:
        return std::get<cofferly::DateTime>(m_v);
    case Kind::Object:
    case Kind::Array:
        break;
    }
    throw Failure(err::kTypeMismatch, std::string("Operator/operand type mismatch (") +
                                          kindName(kind()) + " cannot be stored in a field).");
}

// Values of different kinds are unequal; comparing them is no error, unlike a read of the wrong
// kind.
bool Value::operator==(const Value& o) const {
    if (kind() != o.kind())
        return false;
    switch (kind()) {
    case Kind::Object:
        // Compares identity. Two references whose objects are both gone read as null and so are
        // equal.
        return object() == o.object();
    case Kind::Array: {
        const ArrayRef& a = array();
        const ArrayRef& b = o.array();
        // Settles the same shared array, and two null references, without looking at cells. After
        // it, at most one side can be null.
        if (a == b)
            return true;
        if (!a || !b)
            return false;
        // The shape counts as well as the content: a 1x4 and a 2x2 array with the same four cells
        // are unequal.
        return a->rows == b->rows && a->cols == b->cols && a->cells == b->cells;
    }
    default:
        return m_v == o.m_v;
    }
}

} // namespace cofferly
