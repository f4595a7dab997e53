/*
 * Runs the directory dialog and returns the chosen path ending in "/", or an empty string when
 * nothing was chosen.
 */
#include "platform/QtFolderPicker.h"

#include <QApplication>
#include <QFileDialog>

namespace cofferly::platform {

std::string QtFolderPicker::pickFolder(const std::string& caption, const std::string& startFolder) {
    QWidget* parent = m_parent ? m_parent.data() : QApplication::activeWindow();
    const QString chosen = QFileDialog::getExistingDirectory(
        parent, QString::fromStdString(caption), QString::fromStdString(startFolder),
        QFileDialog::ShowDirsOnly);
    if (chosen.isEmpty())
        return {};
    std::string out = chosen.toStdString();
    // The root already ends in "/" and stays as it is, while "/home/a" becomes "/home/a/".
    if (out.back() != '/')
        out += '/';
    return out;
}

} // namespace cofferly::platform
