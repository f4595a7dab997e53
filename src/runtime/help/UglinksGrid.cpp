/*
 * Fills a modal grid from the table and writes text edits straight back to it. The records'
 * numbers are gathered first and then serve both the filling and the edit handler as the link
 * between grid row and record. The table's order is changed for the walk and put back after the
 * grid closes.
 */
#include "runtime/help/UglinksGrid.h"

#include "runtime/Session.h"
#include "runtime/forms/TableUse.h"

#include <QDialog>
#include <QHeaderView>
#include <QTableWidget>
#include <QVBoxLayout>

namespace cofferly::runtime {

void editUglinks(Session& session, tablestore::Table& uglinks) {
    const std::vector<tablestore::FieldDef>& fields = uglinks.fields();
    QDialog dialog;
    dialog.setObjectName(QStringLiteral("uglinksGrid"));
    dialog.setWindowTitle(QStringLiteral("Uglinks"));
    auto* grid = new QTableWidget(&dialog);
    grid->setObjectName(QStringLiteral("grid"));
    grid->setColumnCount(static_cast<int>(fields.size()));
    QStringList heads;
    for (const auto& f : fields)
        heads << qs(f.name).toLower();
    grid->setHorizontalHeaderLabels(heads);

    // Grid row r stands for record recnos[r], so sorting the grid or inserting rows would send
    // edits to the wrong record.
    std::vector<std::uint32_t> recnos;
    const std::string order = uglinks.order();
    uglinks.setOrder("");
    for (uglinks.goTop(); !uglinks.eof(); uglinks.skip())
        recnos.push_back(uglinks.recNo());
    grid->setRowCount(static_cast<int>(recnos.size()));
    for (std::size_t r = 0; r < recnos.size(); ++r) {
        uglinks.go(recnos[r]);
        for (std::size_t c = 0; c < fields.size(); ++c) {
            const QString cell = qs(trim(uglinks.text(fields[c].name)));
            grid->setItem(static_cast<int>(r), static_cast<int>(c), new QTableWidgetItem(cell));
        }
    }
    // Connected only after the cells are filled: setItem emits cellChanged too, and would write
    // each loaded cell back. Capturing by reference works because exec keeps this function's
    // locals alive.
    QObject::connect(grid, &QTableWidget::cellChanged, &dialog, [&](int row, int col) {
        const auto& f = fields[static_cast<std::size_t>(col)];
        // An edit in a field of another type stays in the grid and does not reach the table.
        if (f.type != tablestore::FieldType::Character && f.type != tablestore::FieldType::Memo)
            return;
        uglinks.go(recnos[static_cast<std::size_t>(row)]);
        uglinks.replace(f.name, ss(grid->item(row, col)->text()));
        uglinks.flush();
    });
    grid->horizontalHeader()->setStretchLastSection(true);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(grid);
    dialog.resize(720, 360);
    dialog.exec();
    uglinks.setOrder(order);
    (void)session;
}

} // namespace cofferly::runtime
