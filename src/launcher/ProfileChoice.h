#pragma once
// The logic of the profile selection screen BS000S07: the profile list
// `UCDS`, the remembered profile, the font boxes, the flag and language
// decisions of the list's change handler, and OK. It works on the open
// `userpref` table; the screen shows what it says.

#include <functional>
#include <string>
#include <vector>

namespace cofferly {
class Session;
}

namespace cofferly::launcher {

struct ProfileRow {
    std::string name;        // as shown (trimmed)
    std::int64_t code = 0;   // usercd; initno on the placeholder row
    std::uint32_t recno = 1; // record position in the table
};

class ProfileChoice {
public:
    // `applyLanguage(other)`: shows the other language's flag and captions
    // (true) or the English ones (false); the screen's flag click.
    // `showFlag(other)`: puts up that flag picture alone, captions unchanged.
    ProfileChoice(Session& session, std::function<void(bool other)> applyLanguage = {},
                  std::function<void(bool other)> showFlag = {});

    // Opening: reads the table, clears the `lastlogin` flags (when the table
    // can be written), sorts the list, selects the remembered profile and
    // runs the change handler. Returns the selected row.
    int open();

    const std::vector<ProfileRow>& rows() const { return m_rows; }
    int selected() const { return m_selected; }
    std::int64_t rememberedCode() const { return m_remembered; }

    // The list's change handler (the user's choice, 0-based).
    void choose(int row);
    // The flag picture's click.
    void flagClick();
    // OK: marks the profile chosen last (when the table can be written) and
    // loads it into the session variables.
    void ok();

    // The three font boxes of the chosen profile.
    const std::string& fontName() const { return m_fontName; }
    const std::string& fontSize() const { return m_fontSize; }
    const std::string& fontBold() const { return m_fontBold; }

    bool altlang() const { return m_altlang; }
    bool wasChanged() const { return m_wasChanged; }
    bool flagVisible() const { return m_flagVisible; }
    // Which flag is up: true the other language's.
    bool otherFlagShown() const { return m_otherFlag; }

private:
    void gotoChosen();
    void show(bool other);

    Session& m_session;
    std::function<void(bool)> m_applyLanguage;
    std::function<void(bool)> m_showFlag;
    std::vector<ProfileRow> m_rows;
    int m_selected = 0;
    std::int64_t m_remembered = 1;
    std::string m_fontName, m_fontSize, m_fontBold;
    bool m_altlang = false;
    bool m_wasChanged = false;
    bool m_flagVisible = false;
    bool m_otherFlag = false;
};

} // namespace cofferly::launcher
