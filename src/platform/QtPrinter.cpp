/*
 * Both entry points prepare a QPrinter, one through the print dialog and one aimed at a PDF file,
 * then hand it to render, which draws the pages. A false result covers a cancelled dialog as well
 * as a painter or page that could not be started.
 */
#include "platform/QtPrinter.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>

namespace cofferly::platform {

bool QtPrinter::render(QPrinter& printer, const TextReport& report) {
    QPainter p;
    if (!p.begin(&printer))
        return false;
    QFont body = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    body.setPointSize(10);
    QFont head = body;
    head.setBold(true);
    head.setPointSize(12);

    const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
    // Metrics are taken against the printer, so heights come out in its own pixels, the unit of
    // the page rectangle.
    const int headHeight = QFontMetrics(head, &printer).height() * 2;
    const int lineHeight = QFontMetrics(body, &printer).height();
    // Both lower bounds matter: the inner one prevents a division by zero, the outer one lets each
    // page take a line so the loop ends. A height of 1000 with a head of 100 and lines of 30 gives
    // 30 lines.
    const int perPage = std::max(1, (page.height() - headHeight) / std::max(1, lineHeight));
    const QString title = QString::fromStdString(report.title);

    std::size_t i = 0;
    int pageNo = 1;
    // The test comes last so that a report without lines still prints one page with its title.
    do {
        // begin() has already opened the first page.
        if (pageNo > 1 && !printer.newPage())
            return false;
        p.setFont(head);
        p.drawText(QRect(0, 0, page.width(), headHeight), Qt::AlignLeft | Qt::AlignTop, title);
        p.setFont(body);
        int y = headHeight;
        for (int n = 0; n < perPage && i < report.lines.size(); ++n, ++i) {
            p.drawText(QRect(0, y, page.width(), lineHeight), Qt::AlignLeft | Qt::TextExpandTabs,
                       QString::fromStdString(report.lines[i]));
            y += lineHeight;
        }
        ++pageNo;
    } while (i < report.lines.size());
    return p.end();
}

bool QtPrinter::printWithPrompt(const TextReport& report) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(QString::fromStdString(report.title));
    QWidget* parent = m_parent ? m_parent.data() : QApplication::activeWindow();
    QPrintDialog dialog(&printer, parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    return render(printer, report);
}

bool QtPrinter::printToPdf(const TextReport& report, const std::string& path) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(QString::fromStdString(report.title));
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(path));
    return render(printer, report);
}

} // namespace cofferly::platform
