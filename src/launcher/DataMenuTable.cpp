/*
 * Holds the layout of the data-driven menu and finds entries in it by popup name and bar number.
 * The small helpers each make one kind of bar, build() puts them together into pads, and
 * dataMenuTable() keeps the result for the whole run. Since that table is const and never rebuilt,
 * the pointers the lookups return stay valid.
 */
#include "launcher/DataMenuTable.h"

namespace cofferly::launcher {

namespace {

// The prompt stays empty because the text comes from `nodefile` when the bar is built.
DataBarDef code(int n, const char* program) {
    return DataBarDef{n, DataBarKind::Code, program, {}, 0, MenuAction::StartModule};
}
DataBarDef line(int n) {
    return DataBarDef{n, DataBarKind::Separator, {}, {}, 0, MenuAction::None};
}
DataBarDef fixed(int n, const char* prompt, char key, MenuAction action) {
    return DataBarDef{n, DataBarKind::Fixed, {}, prompt, key, action};
}

// Codes at the odd bars 1, 3, 5, ... with separators between them.
std::vector<DataBarDef> alternating(std::initializer_list<const char*> codes) {
    std::vector<DataBarDef> bars;
    int n = 1;
    for (const char* c : codes) {
        // The test keeps a separator from coming first. For BS427, BS409 and BS410 the codes land
        // on 1, 3 and 5, with separators on 2 and 4; an empty list gives no bars.
        if (n > 1)
            bars.push_back(line(n++));
        bars.push_back(code(n++, c));
    }
    return bars;
}

// Numbers written by hand must be unique within their popup: dataMenuBar() returns the first
// match, and the number is also part of the action's object name.
std::vector<DataPadDef> build() {
    using A = MenuAction;
    std::vector<DataPadDef> pads;
    pads.push_back({"File",
                    "FILE",
                    "PopFile",
                    {code(1, "BS496"), code(2, "BS426"), line(3), code(4, "BS481"),
                     code(5, "BS491"), line(6), code(7, "BS492"), line(8), code(9, "BS493"),
                     line(10), code(11, "BS494"), line(12), code(13, "BS912"), line(14),
                     code(15, "BS499"), line(16), fixed(17, "Exit", 'x', A::Exit)}});
    pads.push_back({"Edit", "", "Edit", {}});
    pads.push_back({"Setup",
                    "SETUP",
                    "PopSetup",
                    {code(1, "BS498"), code(2, "BS428"), line(3), code(4, "BS403"),
                     code(5, "BS415"), line(6), code(7, "BS420"), code(8, "BS416"), line(9),
                     code(10, "BS430"), line(11), code(12, "BS423")}});
    pads.push_back({"Security", "SECURITY", "PopSecur",
                    alternating({"BS424", "BS414", "BS411", "BS490", "BS404"})});
    // BS423 stands here as well as in PopSetup, so a program code alone does not identify a bar;
    // popup and number together do.
    pads.push_back({"Transactions",
                    "TRANSACTIONS",
                    "PopTrans",
                    {code(1, "BS421"), line(2), code(3, "BS423"), code(4, "BS429"), line(5),
                     code(6, "BS412"), line(7), code(8, "BS408"), line(9), code(10, "BS418")}});
    pads.push_back({"Business", "BUSINESS", "PopBiz", alternating({"BS427", "BS409", "BS410"})});
    pads.push_back({"Tools",
                    "TOOLS",
                    "PopTools",
                    {fixed(1, "Calculator", 'C', A::Calculator), line(2),
                     fixed(3, "Calendar/Diary", 'D', A::Calendar), line(4), code(5, "BS419"),
                     code(6, "BS422"), line(7), code(8, "BS425"), code(9, "BS901")}});
    pads.push_back({"Translate", "TRANSLATE", "PopLang",
                    alternating({"BS442", "BS443", "BS441", "BS448", "BS446", "BS447"})});
    // Four codes fill bars 1 to 7, which is why the next two are numbered 8 and 9 by hand. A fifth
    // code would take 8 and 9 itself, and these would have to move to 10 and 11.
    std::vector<DataBarDef> help = alternating({"BS402", "BS453", "BS456", "BS400"});
    help.push_back(line(8));
    help.push_back(fixed(9, "Menu Version", 0, A::MenuVersion));
    pads.push_back({"Help", "HELP", "PopHelp", std::move(help)});
    return pads;
}

} // namespace

const std::vector<DataPadDef>& dataMenuTable() {
    static const std::vector<DataPadDef> table = build();
    return table;
}

// The name must match exactly, upper and lower case included.
const DataPadDef* dataMenuPopup(std::string_view popup) {
    for (const DataPadDef& p : dataMenuTable())
        if (p.popup == popup)
            return &p;
    return nullptr;
}

// For "Edit" the result is null whatever the number, as that pad has no bars of its own.
const DataBarDef* dataMenuBar(std::string_view popup, int number) {
    const DataPadDef* p = dataMenuPopup(popup);
    if (!p)
        return nullptr;
    for (const DataBarDef& b : p->bars)
        if (b.number == number)
            return &b;
    return nullptr;
}

} // namespace cofferly::launcher
