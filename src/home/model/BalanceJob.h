#pragma once
// The working state of one account's balance calculation, shared by the
// calculator's passes (BalanceCalculator.cpp: by index; ScanPass.cpp: one
// pass over every transaction in record order). Not for use outside the
// calculator.

#include "home/model/BalanceCalculator.h"
#include "tablestore/Table.h"

#include <algorithm>
#include <unordered_map>

namespace cofferly::home {

namespace calc {

inline Decimal asNumber(const tablestore::FieldValue& v) {
    if (const auto* d = std::get_if<Decimal>(&v))
        return *d;
    return Decimal();
}

inline Date asDate(const tablestore::FieldValue& v) {
    if (const auto* d = std::get_if<Date>(&v))
        return *d;
    if (const auto* dt = std::get_if<DateTime>(&v))
        return dt->date();
    return Date();
}

inline bool asLogical(const tablestore::FieldValue& v) {
    if (const auto* b = std::get_if<bool>(&v))
        return *b;
    return false;
}

inline char firstChar(const tablestore::FieldValue& v) {
    if (const auto* s = std::get_if<std::string>(&v))
        return s->empty() ? ' ' : (*s)[0];
    return ' ';
}

// The transaction fields the calculation reads, looked up once per pass.
struct TransFields {
    explicit TransFields(const tablestore::Table& t)
        : bankno(t.requireField("bankno")), statno(t.requireField("statno")),
          effdt(t.requireField("effdt")), xtype(t.requireField("xtype")),
          amount(t.requireField("amount")) {}
    int bankno, statno, effdt, xtype, amount;
};

// The signed amount of the current transaction; false for a type other
// than credit or debit, which counts nowhere.
inline bool signedAmount(const tablestore::Table& trans, const TransFields& f, Decimal& amount) {
    const char xtype = firstChar(trans.value(f.xtype));
    if (xtype != 'C' && xtype != 'D')
        return false;
    amount = asNumber(trans.value(f.amount));
    if (xtype == 'D')
        amount = -amount;
    return true;
}

} // namespace calc

struct BalanceCalculator::Account {
    Decimal bankno;
    std::string bankDesc;  // as stored, padded to the field's width
    std::string accountno; // likewise
    Decimal ovrdrftlmt;
};

struct BalanceCalculator::Start {
    enum class Kind {
        NoStatements, // balance 0, shortfall not worked out
        NoFirst,      // the first statement cannot be found: message, balance 0
        Sums,         // sum from `statno` upwards
    };
    Kind kind = Kind::NoStatements;
    std::int64_t statno = 0;
    Decimal opening;
    bool oneStatement = false; // only statement `statno` counts, whatever the dates
    bool fromFirst = false;    // no reconciled anchor: the whole history is summed
};

struct BalanceCalculator::Target {
    Start start;
    Date todate;
    Decimal sum;
};

struct BalanceCalculator::Job {
    Account account;
    std::vector<Target> targets; // one per date asked for
    int missingFirst = 0;        // "Cannot find First Statement Number" boxes owed
    std::size_t dayTarget = kNoDayTarget;
    DayTotals days;
    // The day totals while the rows come in, in no order (a hash lookup per
    // row instead of a tree walk); moved into `days` once the pass is over.
    struct DayKeyHash {
        std::size_t operator()(const DayKey& k) const {
            return std::hash<std::int64_t>()(k.first * 1000003 + k.second);
        }
    };
    std::unordered_map<DayKey, Decimal, DayKeyHash> dayAcc;

    void collectDays() {
        for (const auto& [key, total] : dayAcc)
            days[key] += total;
        dayAcc.clear();
    }
    static constexpr std::size_t kNoDayTarget = static_cast<std::size_t>(-1);

    bool sums() const {
        return std::any_of(targets.begin(), targets.end(),
                           [](const Target& t) { return t.start.kind == Start::Kind::Sums; });
    }
};

} // namespace cofferly::home
