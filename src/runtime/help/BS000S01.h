#pragma once
// BS000S01, the help message screen: the text of help code `callcode` from
// `messages` in the user's language, a link to the matching user-guide page,
// Print, and for the maker's staff (`wendleguy`) editing of the text and of
// the user-guide link record.

#include "runtime/forms/Form.h"

#include <string>

class QLabel;
class QLineEdit;
class QPushButton;
class QTextBrowser;

namespace cofferly::runtime {

class HelpMessageScreen : public Form {
    Q_OBJECT
public:
    static constexpr const char* kName = "BS000S01";
    static constexpr const char* kNotFoundText =
        "Message to WENDLE GUY\nThis record did not exist but has been created.\n"
        "Edit as required and save";
    static constexpr const char* kNoFlagsText = "No Flags: DO NOT EDIT";

    explicit HelpMessageScreen(Session& session, QWidget* parent = nullptr);

    // The help code the screen was opened for, and its user-guide code.
    const std::string& helpCode() const { return m_code; }
    bool editable() const { return m_editable; }
    // The text the edit box shows.
    QString shownText() const;

    // Button actions, public for the menus and tests.
    void change();    // masterEdit: store the text, close
    void print();     // cmdPRINT
    void makeLink();  // mkLink
    void saveLink();  // SaveLink
    void openGuide(); // UGlink click

protected:
    void load() override;
    void init() override;
    void languageSwitched() override;

private:
    void showText(const std::string& text);
    bool staff() const;

    std::string m_code;
    std::string m_english;
    std::string m_other;
    std::string m_pendingmsg;
    bool m_editable = true;

    QTextBrowser* m_mesage;
    QPushButton* m_close;
    QPushButton* m_masterEdit;
    QPushButton* m_print;
    QLabel* m_ugLink;
    QLineEdit* m_ugRemUrl;
    QPushButton* m_mkLink;
    QPushButton* m_saveLink;
    QPushButton* m_close2;
    QLabel* m_flag;
};

} // namespace cofferly::runtime
