#include "Currency.h"

#include "PageText.h"
#include "runtime/forms/TableUse.h"

#include "platform/Dialogs.h"
#include "platform/WebFetcher.h"
#include "tablestore/text/Text.h"

#include <QString>
#include <QUrl>

namespace cofferly::finance {

namespace {

constexpr const char* kFailureTitle = "Wartning";

// A text setting, trimmed; a missing one takes the default from here on,
// and one that holds no text reads as the default.
std::string setting(Session& session, const char* name, const char* fallback) {
    if (!session.vars.has(name))
        session.vars.set(name, Value(fallback));
    return text::trim(session.vars.textOr(name, fallback));
}

bool isDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// VAL(): leading blanks, an optional sign, digits, a point and digits; it
// stops at the first character that does not fit and reads nothing as 0.
Decimal val(const QString& s) {
    qsizetype i = 0;
    while (i < s.size() && s[i] == QLatin1Char(' '))
        ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == QLatin1Char('-') || s[i] == QLatin1Char('+')))
        negative = s[i++] == QLatin1Char('-');
    std::string whole, fraction;
    while (i < s.size() && isDigit(s[i]))
        whole.push_back(static_cast<char>(s[i++].unicode()));
    if (i < s.size() && s[i] == QLatin1Char('.')) {
        ++i;
        while (i < s.size() && isDigit(s[i]))
            fraction.push_back(static_cast<char>(s[i++].unicode()));
    }
    whole.erase(0, whole.find_first_not_of('0'));
    // Keep what an exact decimal holds: 18 significant digits, at most 15 places.
    if (whole.size() > 18)
        return Decimal();
    const std::size_t places = std::min<std::size_t>(
        {fraction.size(), static_cast<std::size_t>(Decimal::kMaxScale), 18 - whole.size()});
    fraction.resize(places);
    const auto d = Decimal::parse((whole.empty() ? "0" : whole) +
                                  (fraction.empty() ? std::string() : "." + fraction));
    if (!d)
        return Decimal();
    return negative ? -d->normalized() : d->normalized();
}

void showFailure(Session& session, const std::string& what) {
    session.dialogs().messageBox(
        what + "\n\nPlease report this message to " +
            setting(session, kSupportContactVar, runtime::kDefaultSupportContact),
        platform::style::kQuestion, kFailureTitle);
}

} // namespace

std::optional<Decimal> rateFromText(const std::string& text, RateFailure* why) {
    auto fail = [&](RateFailure f) -> std::optional<Decimal> {
        if (why)
            *why = f;
        return std::nullopt;
    };
    const QString t = QString::fromStdString(text);
    const qsizetype eq = t.indexOf(QLatin1Char('='));
    if (eq < 0)
        return fail(RateFailure::NoEquals);
    const QString rest = t.mid(eq + 1);
    const qsizetype dot = rest.indexOf(QLatin1Char('.'));
    if (dot < 0)
        return fail(RateFailure::NoPoint);

    qsizetype start = dot;
    if (start > 0) {
        --start; // the character just before the point, whatever it is
        while (start > 0 && isDigit(rest[start - 1]))
            --start;
    }
    qsizetype end = dot + 1;
    while (end < rest.size() && isDigit(rest[end]))
        ++end;
    if (why)
        *why = RateFailure::None;
    return val(rest.mid(start, end - start));
}

std::string converterAddress(Session& session, const std::string& mc1, const std::string& mc2) {
    std::string base = setting(session, kConverterAddressVar, "");
    while (!base.empty() && base.back() == '/')
        base.pop_back();
    auto code = [](const std::string& c) {
        return QUrl::toPercentEncoding(QString::fromStdString(c)).toStdString();
    };
    return base + kConverterPath + "?a=1&from=" + code(mc1) + "&to=" + code(mc2);
}

Decimal convertMoney(Session& session, const std::string& mc1, const std::string& mc2,
                     int timeoutMs) {
    // Without an address there is nothing to ask, and nothing for support
    // to mend: the box names the setting that the user has to fill in.
    if (setting(session, kConverterAddressVar, "").empty()) {
        session.dialogs().messageBox(std::string(kNoConverterText), platform::style::kQuestion,
                                     "Warning");
        return Decimal();
    }
    const platform::WebPage page =
        session.webFetcher().fetch(converterAddress(session, mc1, mc2), timeoutMs);

    if (page.error == "timed out") {
        session.dialogs().notice("Press any key to continue...");
        session.dialogs().messageBox(
            "Failed on Timeout waiting for a response\n\nTry again\n\n"
            "If this problem continues, Please report this message to " +
                setting(session, kSupportContactVar, runtime::kDefaultSupportContact),
            platform::style::kQuestion, kFailureTitle);
        return Decimal();
    }

    // A page that failed to load shows the browser's error text, which
    // holds no rate: it fails like any other page without one.
    const std::string text =
        text::trim(page.status != 0 ? pageBodyText(page.body, page.contentType) : "");
    RateFailure why = RateFailure::None;
    const auto rate = rateFromText(text, &why);
    if (!rate) {
        showFailure(session, why == RateFailure::NoEquals ? "Currency conversion failed on EQL"
                                                          : "Currency conversion failed on DOT");
        return Decimal();
    }
    return *rate;
}

} // namespace cofferly::finance
