/*
 * Shows the help menus and ties them to label and control signals. The wiring functions turn a
 * click into a menu or a page; a menu function shows its entries, then acts on the returned bar by
 * opening a guide page through showUGpage or by shading the form and opening a help screen. The
 * signal handlers do their work inside form.entry.
 */
#include "runtime/help/HelpMenus.h"

#include "runtime/Session.h"
#include "runtime/forms/ClickLabel.h"
#include "runtime/forms/Form.h"
#include "runtime/forms/TableUse.h"
#include "runtime/help/BS000S01.h"
#include "runtime/help/BS100S04.h"
#include "runtime/help/Balloons.h"
#include "runtime/help/UserGuide.h"

namespace cofferly::runtime {

namespace {

std::string userGuide(const Session& s) {
    // Online is the choice when the variable is unset. The trim matters because showUGpage
    // compares with "R" exactly: "R " would open the local copy.
    return trim(s.vars.textOr("puuserguid", "R"));
}

} // namespace

int guideLabelMenu(Form& form, std::string_view ugcode, const QPoint& globalPos) {
    Session& s = form.session();
    const int bar = showShortcutMenu(s, form,
                                     {MenuEntry::item("User Guide-Online", 'U'), MenuEntry::line(),
                                      MenuEntry::item("User Guide-Local", 'U'), MenuEntry::line(),
                                      MenuEntry::item("User Guide Options", 'U')},
                                     globalPos);
    // Separators count as bars, so the third entry in the list is bar 3 and the fifth is bar 5.
    // Adding or moving an entry means changing the kBar constants too. Any other bar does nothing
    // and is just returned.
    if (bar == kBarOnline) {
        showUGpage(s, ugcode, "R");
    } else if (bar == kBarLocal) {
        showUGpage(s, ugcode, "L");
    } else if (bar == kBarOptions) {
        form.windowShade(true);
        form.setOffdoing("UGOPTS");
        openScreen(new UserGuideOptionsScreen(s));
    }
    return bar;
}

int textHelpMenu(Form& form, std::string_view helpcode, const QPoint& globalPos) {
    Session& s = form.session();
    const int bar = showShortcutMenu(
        s, form,
        {MenuEntry::item("Text Help", 'T'), MenuEntry::line(), MenuEntry::item("User Guide", 'U')},
        globalPos);
    if (bar == kBarTextHelp) {
        s.vars.set("callcode", std::string(helpcode));
        form.windowShade(true);
        form.setOffdoing("HELP");
        openScreen(new HelpMessageScreen(s));
    } else if (bar == kBarUserGuide) {
        showUGpage(s, ugCode(helpcode), userGuide(s));
    }
    return bar;
}

void wireGuideLabel(Form& form, ClickLabel* label, std::string ugcode) {
    // The form is the connection's context object, so the connection ends with it and the captured
    // reference is not used afterwards. The code is captured by value because the parameter is
    // gone when the click comes.
    QObject::connect(label, &ClickLabel::clicked, &form, [&form, ugcode] {
        form.entry("UGlink.Click", [&form, ugcode] {
            burstBalloon(form);
            showUGpage(form.session(), ugcode, userGuide(form.session()));
        });
    });
    QObject::connect(label, &ClickLabel::rightClicked, &form, [&form, ugcode](const QPoint& at) {
        form.entry("UGlink.RightClick", [&form, ugcode, at] { guideLabelMenu(form, ugcode, at); });
    });
}

void wireTextHelp(Form& form, QWidget* control, std::string helpcode) {
    // Qt emits customContextMenuRequested only under this policy.
    control->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(control, &QWidget::customContextMenuRequested, &form,
                     [&form, control, helpcode](const QPoint& local) {
                         const QPoint at = control->mapToGlobal(local);
                         form.entry("RightClick",
                                    [&form, helpcode, at] { textHelpMenu(form, helpcode, at); });
                     });
}

} // namespace cofferly::runtime
