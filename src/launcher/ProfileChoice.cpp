/*
 * Keeps the state behind the profile selection screen without touching a widget. open() reads the
 * rows from userpref and ends in choose(), which moves the table to the picked record, copies its
 * font and language fields and decides about the flag; ok() marks that record and loads it into
 * the session. Language switches run through flagClick() and show() to the caller's callbacks. The
 * methods share the table's record pointer, so gotoChosen() comes before a chosen record is read
 * or written.
 */
#include "launcher/ProfileChoice.h"

#include "foundation/VariableLoaders.h"
#include "runtime/Session.h"
#include "tablestore/Table.h"
#include "tablestore/text/Text.h"

#include <algorithm>

namespace cofferly::launcher {

ProfileChoice::ProfileChoice(Session& session, std::function<void(bool)> applyLanguage,
                             std::function<void(bool)> showFlag)
    : m_session(session), m_applyLanguage(std::move(applyLanguage)),
      m_showFlag(std::move(showFlag)) {}

int ProfileChoice::open() {
    m_session.vars.set("oklogin", Value(false));
    const std::int64_t initno = m_session.vars.numberOr("initno").toInt();
    // This placeholder row remains only when the table has no records; choose() is then not run
    // and the font texts stay empty.
    m_rows.assign(1, ProfileRow{"None", initno, 1});

    tablestore::Table& u = m_session.tables.table("userpref");
    const bool writable = !u.isReadOnly();
    u.setOrder("");
    std::vector<ProfileRow> read;
    m_remembered = 1;
    for (u.goTop(); !u.eof(); u.skip()) {
        read.push_back(
            ProfileRow{text::trim(u.text("username")), u.number("usercd").toInt(), u.recNo()});
        // If several records carry the flag, the last one read wins. Without a flagged record the
        // code stays 1.
        if (u.logical("lastlogin")) {
            m_remembered = read.back().code;
            if (writable)
                u.replace("lastlogin", tablestore::FieldValue(false));
        }
    }
    if (writable)
        u.flush();
    if (read.empty())
        return 0; // only the placeholder: nothing to show or load
    m_rows = std::move(read);

    // By character codes: capitals before small letters.
    std::stable_sort(m_rows.begin(), m_rows.end(),
                     [](const ProfileRow& a, const ProfileRow& b) { return a.name < b.name; });
    // The row is looked up after the sort, because sorting moved the positions. If no row has the
    // remembered code, the first one stays selected.
    m_selected = 0;
    for (std::size_t i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].code == m_remembered) {
            m_selected = static_cast<int>(i);
            break;
        }
    choose(m_selected);
    return m_selected;
}

// Indexes m_rows unchecked, so open() must have run. The stored recno leads back to the record, as
// list order and record order differ.
void ProfileChoice::gotoChosen() {
    tablestore::Table& u = m_session.tables.table("userpref");
    u.go(m_rows[static_cast<std::size_t>(m_selected)].recno);
}

void ProfileChoice::show(bool other) {
    m_otherFlag = other;
    if (m_applyLanguage)
        m_applyLanguage(other);
}

// Toggles, so a caller that wants a certain language first sets m_altlang to the opposite value,
// as choose() does.
void ProfileChoice::flagClick() {
    if (m_altlang) {
        m_altlang = false;
        show(false);
    } else {
        m_altlang = true;
        show(true);
    }
}

void ProfileChoice::choose(int row) {
    if (row < 0 || row >= static_cast<int>(m_rows.size()))
        return;
    m_selected = row;
    gotoChosen();
    tablestore::Table& u = m_session.tables.table("userpref");

    m_fontName = text::trim(u.text("userfont"));
    m_fontSize = "Size= " + tablestore::str(u.number("userfontsz").toInt(), 3);
    // Starting at offset 6, just past "Size= ", spares the label's own blank: "Size=  10" becomes
    // "Size= 10".
    m_fontSize.erase(std::remove(m_fontSize.begin() + 6, m_fontSize.end(), ' '), m_fontSize.end());
    m_fontBold = u.logical("userfontbo") ? "Bold= Yes" : "Bold= No";

    const bool showflag = u.logical("showflag");
    const bool altlang = u.logical("pa_altlang");
    m_session.vars.set("pushowflag", Value(showflag));
    m_session.vars.set("pa_altlang", Value(altlang));
    m_altlang = altlang;

    if (showflag) {
        // Both flag numbers must be non-zero; otherwise the flag is hidden and the captions stay
        // as they are.
        if (m_session.vars.numberOr("oflag").toInt() == 0 ||
            m_session.vars.numberOr("eflag").toInt() == 0) {
            m_flagVisible = false;
            return;
        }
        if (m_altlang) {
            m_altlang = false;
            flagClick(); // to the other language
            m_wasChanged = true;
        } else {
            // The English flag; the captions are English already unless the
            // screen was switched before.
            m_otherFlag = false;
            if (m_showFlag)
                m_showFlag(false);
            if (m_wasChanged) {
                m_altlang = true;
                flagClick(); // back to English
            }
        }
        m_flagVisible = true;
    } else {
        m_flagVisible = false;
        if (m_wasChanged) {
            m_altlang = true;
            flagClick();
        }
    }
}

void ProfileChoice::ok() {
    tablestore::Table& u = m_session.tables.table("userpref");
    if (u.recCount() == 0)
        return; // only the placeholder row: nothing to load
    gotoChosen();
    if (!u.isReadOnly()) {
        // open() has cleared the old marks in a writable table, so this leaves one marked record
        // for the next start.
        u.replace("lastlogin", tablestore::FieldValue(true));
        u.flush();
    }
    loadFromRecord(m_session.vars, u, LoadSource::Userpref, &m_session.dates);
}

} // namespace cofferly::launcher
