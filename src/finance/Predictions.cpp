/*
 * Reads and sets one on/off flag per code in a table kept in the data folder. Reading creates
 * whatever is missing, table or record, while changing creates nothing and reports what it lacks.
 * Both pad the code to the key field's width before seeking, and both flush after writing.
 */
#include "Predictions.h"

#include "runtime/forms/TableUse.h"

#include "foundation/TableDictionary.h"
#include "platform/Dialogs.h"
#include "tablestore/text/Text.h"

namespace cofferly::finance {

using tablestore::FieldValue;
using tablestore::Table;

namespace {

// The session's fipath wins over the start-up folder. Reading and changing both go through this
// choice, so they reach the same table.
std::string dataFolder(Session& session) {
    return session.vars.textOr("fipath", runtime::startupFolder(session));
}

std::unique_ptr<Table> createPredicts(Session& session, const std::string& folder) {
    return TableDictionary::standard().createTable(folder, "predicts", &session.tables.settings);
}

// Expects a trimmed code, since a key padded with blanks would not equal the 8-character literal.
std::string describe(const std::string& code) {
    return code == "BS201S03" ? "Date and descriptions in BS201S03" : "Not coded in BSCOMMON";
}

} // namespace

bool getPredict(Session& session, const std::string& predcd) {
    const std::string folder = dataFolder(session);
    auto predicts = runtime::findTableFile(folder, "predicts").empty()
                        ? createPredicts(session, folder)
                        : runtime::openPrivate(session, folder, "predicts");
    predicts->setOrder("predictcd");
    const std::string key = runtime::padToField(*predicts, "predictcd", predcd);
    bool use = true;
    if (predicts->seek(FieldValue(key))) {
        use = predicts->logical("usepredict");
    } else {
        // The new record stores the same padded key the seek used, so the next call finds it; the
        // answer stays true from its initial value.
        predicts->appendFrom({{"predictcd", FieldValue(key)},
                              {"usepredict", FieldValue(true)},
                              {"predictde", FieldValue(describe(text::trim(key)))}});
        predicts->flush();
    }
    session.vars.set("usepredict", Value(use));
    return use;
}

bool chgPredict(Session& session, const std::string& predcd, bool tf) {
    const std::string folder = dataFolder(session);
    if (runtime::findTableFile(folder, "predicts").empty()) {
        session.dialogs().messageBox("File PREDICTS not found", platform::style::kQuestion,
                                     "Warning");
        return false;
    }
    auto predicts = runtime::openPrivate(session, folder, "predicts");
    predicts->setOrder("predictcd");
    if (!predicts->seek(FieldValue(runtime::padToField(*predicts, "predictcd", predcd)))) {
        session.dialogs().messageBox("Record not found in PREDICTS", platform::style::kQuestion,
                                     "Warning");
        return false;
    }
    // Writes to the record the seek stopped on. The session variable usepredict is not touched and
    // keeps its value until getPredict runs again.
    predicts->replace("usepredict", FieldValue(tf));
    predicts->flush();
    return true;
}

} // namespace cofferly::finance
