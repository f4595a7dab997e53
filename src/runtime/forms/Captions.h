#pragma once
// Captions and translation. Screens are designed in English; the other
// language's captions live in `captions` (start-up folder, tag fcdxlna on
// formcd + dadname + labelname). Translating a screen remembers each
// control's design-time caption in the session work table `wfCaptions`
// (tag fonaxlblna), which is what switching back restores.
//
// Caption key: form name upper case padded to 8, parent path upper case
// padded to 40 (a longer path keeps its last 40 characters), control name
// trimmed, upper case, padded to 15. Parent paths:
//   the form itself                      ""
//   a control on the form                form name
//   a page of a page frame               frame
//   a control on a page                  frame.page
//   an option button on a page           frame.page.group
//   an option button on the form         group
// Controls inside other containers (a CommandGroup, a plain widget holding
// controls) are not translated.

#include <QString>

#include <string>
#include <string_view>

class QWidget;

namespace cofferly {
class Session;
}

namespace cofferly::runtime {

class Form;

inline constexpr int kFormcdWidth = 8;
inline constexpr int kDadnameWidth = 40;
inline constexpr int kLabelnameWidth = 15;

std::string captionKey(std::string_view formname, std::string_view dadname,
                       std::string_view labelname);

// The caption of a control as translation sees it: a form's title, a page's
// tab text, a button's or label's text, a group box's title. `has` tells
// whether the control has a caption at all.
QString captionOf(const QWidget* control, bool* has = nullptr);
void setCaptionOf(QWidget* control, const QString& caption);

// Translates the whole form: "o" the other language, anything else English.
void getcaptions(Form& loform, std::string_view lolangcode);
void readcaptions(Session& session, std::string_view formname, std::string_view dadname,
                  QWidget* tocontrol, std::string_view languagecd);
void resetcaptions(Session& session, std::string_view formname, std::string_view dadname,
                   QWidget* tocontrol, std::string_view languagecd = {});

// Records `tocontrol`'s caption as the English text of its `captions` row.
// The caller has `captions` open in an order on formcd + labelname.
void MKcaptions(Session& session, std::string_view formname, QWidget* tocontrol);

// Shows flag picture `pflagno` in the form's image control `flag`, straight
// from memory; a missing row or picture leaves the image as it was.
void showflag(Form& formname, int pflagno);

// The caption stored under `formxlabl` in the open `captions` table, in its
// current order; `initchar` when absent.
std::string getcaption(Session& session, std::string_view formxlabl, std::string_view languagecd);

// The work table of remembered captions, created on first use.
void ensureWfCaptions(Session& session);

} // namespace cofferly::runtime
