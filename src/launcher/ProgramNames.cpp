/*
 * Switches the captions of a screen's command buttons between full and short. The caller's list
 * holds the recorded captions; each application copies it into a fresh work table and looks every
 * button up there by name.
 */
#include "launcher/ProgramNames.h"

#include "foundation/TableDictionary.h"
#include "runtime/Session.h"
#include "runtime/forms/TableUse.h"
#include "tablestore/Table.h"

#include <QPushButton>

namespace cofferly::launcher {

namespace {

constexpr const char* kWorkList = "wfbunames";
// Pads both the stored names and the seek keys, which have to agree in length to match.
constexpr int kNameWidth = 20;
constexpr int kCaptionWidth = 40;

bool programNamesOn(const Session& s) {
    return s.vars.logicalOr("puprgnams");
}

QList<QPushButton*> commandButtons(QWidget& screen) {
    return screen.findChildren<QPushButton*>(Qt::FindDirectChildrenOnly);
}

void buildWorkList(Session& s, const std::vector<ButtonName>& list) {
    // A work list left from an earlier call is closed first, so rows do not pile up.
    if (s.tables.isOpen(kWorkList))
        s.tables.close(kWorkList);
    tablestore::Table& work = s.tables.add(
        TableDictionary::standard().createCursor(kWorkList, kWorkList, &s.tables.settings));
    for (const ButtonName& b : list)
        work.appendFrom(
            {{"buname", tablestore::FieldValue(runtime::padTo(b.name, kNameWidth))},
             {"caption", tablestore::FieldValue(runtime::padTo(b.caption, kCaptionWidth))},
             {"shortcap", tablestore::FieldValue(runtime::padTo(b.shortcap, kCaptionWidth))}});
    work.setOrder("buname");
}

} // namespace

// The cut needs a blank on both sides of the hyphen: "Program Names -BS442" comes back whole.
std::string shortCaption(std::string_view caption) {
    const auto at = caption.find(" - ");
    if (at == std::string_view::npos)
        return runtime::trim(caption);
    return runtime::trim(caption.substr(0, at + 1));
}

void vizprognames(Session& session, QWidget& screen, std::vector<ButtonName>& list,
                  std::string_view mode) {
    // Recording reads the captions now on the buttons, so it must happen before any are shortened;
    // otherwise the short text would be stored as the full one.
    if (mode == "I") {
        list.clear();
        for (QPushButton* b : commandButtons(screen)) {
            const std::string caption = runtime::ss(b->text());
            list.push_back({runtime::ss(b->objectName()), caption, shortCaption(caption)});
        }
        if (!programNamesOn(session))
            return;
    }
    buildWorkList(session, list);
    tablestore::Table& work = session.tables.table(kWorkList);
    const bool full = programNamesOn(session);
    for (QPushButton* b : commandButtons(screen)) {
        const std::string name = runtime::ss(b->objectName());
        // Such a name does not fit the key, so the button keeps its caption.
        if (name.size() > static_cast<std::size_t>(kNameWidth))
            continue;
        if (!work.seek(runtime::padTo(runtime::upper(name), kNameWidth)))
            continue;
        b->setText(runtime::qs(work.trimmed(full ? "caption" : "shortcap")));
    }
}

} // namespace cofferly::launcher
