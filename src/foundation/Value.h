#pragma once
// Value: what a session variable or an array cell holds. Kinds: logical,
// number (exact decimal), text (UTF-8), date, date-time, object reference (to
// an open screen or other QObject; it reads as null once the object is gone)
// and array (two-dimensional, shared by reference like the runtime's arrays
// when passed by reference).

#include "tablestore/Date.h"
#include "tablestore/Decimal.h"
#include "tablestore/Table.h"

#include <QObject>
#include <QPointer>

#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace cofferly {

class Value;

// Rows x columns, 1-based access as the runtime's arrays; a one-column array
// is a list. Cells start as logical false.
struct Array {
    int rows = 0;
    int cols = 1;
    std::vector<Value> cells;

    Array() = default;
    Array(int r, int c);
    Value& at(int row, int col = 1);
    const Value& at(int row, int col = 1) const;
    void resize(int r, int c); // keeps cells by position where they still fit
};

using ArrayRef = std::shared_ptr<Array>;
using ObjectRef = QPointer<QObject>;

class Value {
public:
    enum class Kind { Logical, Number, Text, Date, DateTime, Object, Array };

    Value() : m_v(false) {}
    Value(bool b) : m_v(b) {}
    Value(int n) : m_v(Decimal::fromInt(n)) {}
    Value(std::int64_t n) : m_v(Decimal::fromInt(n)) {}
    Value(Decimal d) : m_v(d) {}
    Value(const char* s) : m_v(std::string(s)) {}
    Value(std::string s) : m_v(std::move(s)) {}
    Value(cofferly::Date d) : m_v(d) {}
    Value(cofferly::DateTime d) : m_v(d) {}
    Value(QObject* o) : m_v(ObjectRef(o)) {}
    Value(ArrayRef a) : m_v(std::move(a)) {}

    Kind kind() const { return static_cast<Kind>(m_v.index()); }
    bool isLogical() const { return kind() == Kind::Logical; }
    bool isNumber() const { return kind() == Kind::Number; }
    bool isText() const { return kind() == Kind::Text; }
    bool isDate() const { return kind() == Kind::Date; }

    // Typed reads; a read of the wrong kind throws Failure 9 (type mismatch).
    bool logical() const;
    const Decimal& number() const;
    const std::string& text() const;
    cofferly::Date date() const;
    cofferly::DateTime dateTime() const;
    QObject* object() const; // null when the object is gone
    const ArrayRef& array() const;

    // A table field's value as a variable holds it (Null -> false).
    static Value fromField(const tablestore::FieldValue& f);
    // The field value to store; text stays as it is, logical false stays false.
    tablestore::FieldValue toField() const;

    bool operator==(const Value& o) const;

private:
    std::variant<bool, Decimal, std::string, cofferly::Date, cofferly::DateTime, ObjectRef,
                 ArrayRef>
        m_v;
};

} // namespace cofferly
