/*
 * Keeps the dialog's parent in a QPointer, which turns null when that widget is destroyed, so a
 * later pick never uses a dangling parent.
 */
#pragma once
// QtFolderPicker: the toolkit's folder-selection dialog.

#include "platform/FolderPicker.h"

#include <QPointer>
#include <QWidget>

namespace cofferly::platform {

class QtFolderPicker : public FolderPicker {
public:
    explicit QtFolderPicker(QWidget* parent = nullptr) : m_parent(parent) {}
    std::string pickFolder(const std::string& caption, const std::string& startFolder) override;

private:
    QPointer<QWidget> m_parent;
};

} // namespace cofferly::platform
