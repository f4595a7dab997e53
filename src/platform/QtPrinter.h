#pragma once
// QtPrinter: lays a text report out on pages (the title at the head of each
// page, the lines below in a fixed-pitch font) and prints it.

#include "platform/Printer.h"

#include <QPointer>
#include <QWidget>

class QPrinter;

namespace cofferly::platform {

class QtPrinter : public Printer {
public:
    explicit QtPrinter(QWidget* parent = nullptr) : m_parent(parent) {}
    bool printWithPrompt(const TextReport& report) override;
    bool printToPdf(const TextReport& report, const std::string& path) override;

private:
    static bool render(QPrinter& printer, const TextReport& report);
    QPointer<QWidget> m_parent;
};

} // namespace cofferly::platform
