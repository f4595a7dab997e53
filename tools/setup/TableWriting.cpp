#include "TableWriting.h"

#include "foundation/TableDictionary.h"

namespace cofferly::setup {

void writeTable(const std::string& folder, std::string_view name,
                const std::vector<Record>& records) {
    std::unique_ptr<tablestore::Table> t = TableDictionary::standard().createTable(folder, name);
    // One bulk append: one lock, one header write, the keys merged sorted.
    std::vector<tablestore::Table::NewRecord> batch;
    batch.reserve(records.size());
    for (const Record& r : records)
        batch.push_back({r, false});
    t->appendBatch(batch);
    t->flush();
}

} // namespace cofferly::setup
