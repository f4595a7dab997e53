#include "runtime/forms/TableUse.h"

#include "runtime/Session.h"
#include "tablestore/text/Text.h"

namespace cofferly::runtime {

TableUse::TableUse(Session& session, const std::string& name, std::string_view order)
    : m_session(session), m_alias(name) {
    m_table = m_session.tables.find(m_alias);
    if (!m_table) {
        m_table = &m_session.tables.open(name, m_alias);
        m_openedHere = true;
    }
    if (!order.empty())
        m_table->setOrder(order);
}

TableUse::~TableUse() {
    if (m_openedHere && m_session.tables.isOpen(m_alias))
        m_session.tables.close(m_alias);
}

std::string padTo(std::string_view s, int width) {
    QString q = QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
    if (q.size() > width)
        q.truncate(width);
    return q.leftJustified(width, u' ').toStdString();
}

std::string upper(std::string_view s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())).toUpper().toStdString();
}

bool equalsNoCaseText(std::string_view a, std::string_view b) {
    return QString::fromUtf8(a.data(), static_cast<qsizetype>(a.size()))
               .compare(QString::fromUtf8(b.data(), static_cast<qsizetype>(b.size())),
                        Qt::CaseInsensitive) == 0;
}

std::string trim(std::string_view s) {
    return text::trim(s, text::kBlankOrLineEnd);
}

int fieldWidth(const tablestore::Table& t, std::string_view field, int fallback) {
    const int i = t.fieldIndex(field);
    if (i < 0)
        return fallback;
    return t.fields()[static_cast<std::size_t>(i)].width;
}

} // namespace cofferly::runtime
