#include "TableWriting.h"

#include "foundation/TableDictionary.h"

namespace cofferly::setup {

void writeTable(const std::string& folder, std::string_view name,
                const std::vector<Record>& records) {
    std::unique_ptr<tablestore::Table> t = TableDictionary::standard().createTable(folder, name);
    for (const Record& r : records)
        t->appendFrom(r);
    t->flush();
}

} // namespace cofferly::setup
