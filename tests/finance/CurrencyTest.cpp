// Currency conversion: the page text, the rate rule, and the whole path
// through a converter served on the loopback interface.

#include "finance/Currency.h"
#include "finance/PageText.h"
#include "platform/Dialogs.h"
#include "platform/QtWebFetcher.h"
#include "support/TestSession.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <memory>

namespace cofferly::finance {
namespace {

using platform::style::kQuestion;
using testing::TestSession;

// The search takes the first equals sign, then the first point after it, and collects digits on
// both sides of that point. In "x = 1,234.5" it goes left over 4, 3 and 2 and stops at the comma,
// giving 234.5. A point without digits gives 0 and is no failure, while a whole number without a
// point is one.
TEST(RateFromText, ReadsTheNumberAroundThePointAfterTheEquals) {
    struct Case {
        const char* text;
        std::optional<const char*> rate; // nullopt: no rate
        RateFailure why;
    } cases[] = {
        {"1 EUR = 0.8561 GBP", "0.8561", RateFailure::None},
        {"1 British pound = 1.2345 US dollars", "1.2345", RateFailure::None},
        {"Result: 1 USD = 1.5", "1.5", RateFailure::None},
        {"1 JPY = 106.43 KRW", "106.43", RateFailure::None},
        {"a=b=2.25", "2.25", RateFailure::None},     // after the first "="
        {"x = .75", "0.75", RateFailure::None},      // the blank before the point reads as 0
        {"x = 1,234.5", "234.5", RateFailure::None}, // only digits join the whole part
        {"x = 3.", "3", RateFailure::None},
        {"x = n/a.", "0", RateFailure::None}, // "a." reads as nothing
        {"rate = 12", std::nullopt, RateFailure::NoPoint},
        {"1.5 only", std::nullopt, RateFailure::NoEquals},
        {"", std::nullopt, RateFailure::NoEquals},
    };
    for (const auto& c : cases) {
        // Preset to a failure, so the rows expecting None also prove that success is written back.
        RateFailure why = RateFailure::NoEquals;
        const auto rate = rateFromText(c.text, &why);
        EXPECT_EQ(why, c.why) << c.text;
        if (c.rate) {
            ASSERT_TRUE(rate) << c.text;
            // Compared as numbers and not as text, so "3." equals 3.
            EXPECT_EQ(*rate, *Decimal::parse(*c.rate)) << c.text;
        } else {
            EXPECT_FALSE(rate) << c.text;
        }
    }
}

// What is left out matters as much as what is kept: the rate is read after the first equals sign,
// so one in a title, a script or a hidden element would win over the real one. Line breaks and
// runs of blanks in markup shrink to one blank, but a no-break space stays as its two UTF-8 bytes,
// and plain text keeps its final line break. The byte E9 of ISO-8859-1 comes out as C3 A9.
TEST(PageBodyText, TakesTheDisplayedTextOfTheBody) {
    struct Case {
        const char* name;
        std::string body, type, text;
    } cases[] = {
        {"markup around the rate",
         "<html><head><title>t = 9.9</title><style>p{x:1.0}</style></head><body>"
         "<div>1 EUR =\n   <span class=r>0.8561</span> GBP</div></body></html>",
         "text/html", "1 EUR = 0.8561 GBP"},
        {"scripts and comments are not shown",
         "<body><script>var a = 7.5;</script><!-- b = 3.3 -->rate = 12</body>", "text/html",
         "rate = 12"},
        {"character references", "<p>1&nbsp;EUR&#32;&#61; 2.5</p>", "text/html; charset=utf-8",
         "1\xC2\xA0"
         "EUR = 2.5"},
        {"hidden elements are not shown",
         "<body><div style=\"display:none\">cache = 9.99</div><p>1 EUR = 0.85 GBP</p>"
         "<span hidden>x = 7.7</span><i style='Display : None'>y = 6.6</i>"
         "<b style=\"visibility:hidden\">z = 5.5</b></body>",
         "text/html", "1 EUR = 0.85 GBP"},
        {"blocks break lines", "<p>one</p><p>two<br>three</p>", "text/html", "one\ntwo\nthree"},
        {"plain text as it is", "x = 1.5\n", "text/plain", "x = 1.5\n"},
        {"a declared code page", std::string("<p>caf\xE9 = 1.5</p>"),
         "text/html; charset=ISO-8859-1", "caf\xC3\xA9 = 1.5"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(pageBodyText(c.body, c.type), c.text) << c.name;
}

// A converter on 127.0.0.1: answers every request with one page, or never
// answers at all.
class LoopbackConverter {
public:
    explicit LoopbackConverter(std::string body, bool answer = true)
        : m_body(std::move(body)), m_answer(answer) {
        testing::ensureQApplication(); // the server's sockets need the event dispatcher
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] { accept(); });
        // Port 0 lets the system choose a free port, so no fixed port can already be taken;
        // `address` asks the server for the one it got. Callers check `listening` first, since
        // without it there is no port to name.
        m_listening = m_server.listen(QHostAddress::LocalHost, 0);
    }
    bool listening() const { return m_listening; }
    std::string address() const {
        return "http://127.0.0.1:" + std::to_string(m_server.serverPort());
    }
    // Stays empty until a complete request has been answered.
    const std::string& requestLine() const { return m_requestLine; }

private:
    // Runs from the event loop of the test's own thread, so the converter can answer only while
    // the fetcher processes events during its wait.
    void accept() {
        // One signal may stand for several waiting connections, so they are taken until none is
        // left.
        while (QTcpSocket* socket = m_server.nextPendingConnection()) {
            // A request can arrive in pieces. Each connection collects its own in a shared buffer,
            // which the handler's copy of the pointer keeps alive after this function returns.
            auto buffer = std::make_shared<QByteArray>();
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
                buffer->append(socket->readAll());
                // A blank line ends the header, and a GET request has nothing after it. A
                // converter told not to answer also leaves here, with the connection open, so the
                // client runs into its timeout and not into a closed connection.
                if (!buffer->contains("\r\n\r\n") || !m_answer)
                    return;
                m_requestLine = buffer->left(buffer->indexOf("\r\n")).toStdString();
                const QByteArray body = QByteArray::fromStdString(m_body);
                socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\n"
                              "Connection: close\r\nContent-Length: " +
                              QByteArray::number(body.size()) + "\r\n\r\n" + body);
                // Closes only after the bytes already written have been sent.
                socket->disconnectFromHost();
            });
        }
    }

    QTcpServer m_server;
    std::string m_body;
    bool m_answer;
    bool m_listening = false;
    std::string m_requestLine;
};

// A session whose pages come from the network fetcher.
struct NetworkSession {
    // The session uses the fetcher and the services of `t`, so it is declared last and destroyed
    // first.
    TestSession t;
    platform::QtWebFetcher fetcher;
    std::unique_ptr<Session> session;
    explicit NetworkSession(const std::string& address) {
        testing::ensureQApplication();
        // A copy of the test session's services with just the fetcher replaced. Dialogs still go
        // to `t.dialogs`, where the tests set up the messages they expect.
        PlatformServices s = t.session.services();
        s.webFetcher = &fetcher;
        session = std::make_unique<Session>(s);
        session->vars.set(kConverterAddressVar, Value(address));
        session->vars.set(kSupportContactVar, Value("the help desk"));
    }
};

TEST(ConvertMoney, ReadsTheRateFromTheConverterPage) {
    struct Case {
        const char* page;
        const char* rate;
    } cases[] = {
        {"<html><body><div id=c>1 EUR = <b>0.8561</b> GBP</div></body></html>", "0.8561"},
        {"<html><body><p>Converted</p><p>1 EUR = 1.5</p></body></html>", "1.5"},
    };
    for (const auto& c : cases) {
        LoopbackConverter server(c.page);
        ASSERT_TRUE(server.listening());
        NetworkSession n(server.address());

        EXPECT_EQ(convertMoney(*n.session, "EUR", "GBP"), *Decimal::parse(c.rate));
        // The exact line shows that both codes reach the converter in the right order; swapped,
        // they would ask for the inverse rate.
        EXPECT_EQ(server.requestLine(), "GET /finance/converter?a=1&from=EUR&to=GBP HTTP/1.1");
    }
}

// DOT stands for an equals sign with no point after it, EQL for no equals sign at all; the point
// in the second page's sentence does not help. Either way the caller gets zero.
TEST(ConvertMoney, APageWithoutARateFails) {
    struct Case {
        const char* page;
        const char* message;
    } cases[] = {
        {"<body>rate = 12</body>", "Currency conversion failed on DOT"},
        {"<body>Service unavailable.</body>", "Currency conversion failed on EQL"},
    };
    for (const auto& c : cases) {
        LoopbackConverter server(c.page);
        ASSERT_TRUE(server.listening());
        NetworkSession n(server.address());
        n.t.dialogs.expect(std::string(c.message) +
                               "\n\nPlease report this message to the help desk",
                           kQuestion, "Wartning");

        EXPECT_EQ(convertMoney(*n.session, "EUR", "GBP"), Decimal());
    }
}

// The connection is accepted but no reply comes, so the wait itself has to end the call. The 300
// milliseconds replace the default of 30 seconds to keep the test short.
TEST(ConvertMoney, AServerThatNeverAnswersTimesOut) {
    LoopbackConverter server("", false);
    ASSERT_TRUE(server.listening());
    NetworkSession n(server.address());
    n.t.dialogs.expectNotice("Press any key to continue...");
    n.t.dialogs.expect("Failed on Timeout waiting for a response\n\nTry again\n\n"
                       "If this problem continues, Please report this message to the help desk",
                       kQuestion, "Wartning");

    EXPECT_EQ(convertMoney(*n.session, "EUR", "GBP", 300), Decimal());
}

TEST(ConvertMoney, CodesCannotChangeTheRequest) {
    TestSession t;
    t.session.vars.set(kConverterAddressVar, Value("http://127.0.0.1:9/"));
    // Characters with a meaning in an address are escaped, & as %26 and = as %3D, so a code cannot
    // add a parameter of its own. The slash that ends the configured address is not doubled.
    EXPECT_EQ(converterAddress(t.session, "EUR&to=X", "G B/P"),
              "http://127.0.0.1:9/finance/converter?a=1&from=EUR%26to%3DX&to=G%20B%2FP");
    // The fetcher is asked with the full 30 seconds by default.
    t.webFetcher.setPage("http://127.0.0.1:9/finance/converter?a=1&from=USD&to=EUR",
                         "<p>1 USD = 0.9 EUR</p>");
    // This session has the test fetcher with a prepared page, so nothing needs to listen on the
    // port.
    EXPECT_EQ(convertMoney(t.session, "USD", "EUR"), *Decimal::parse("0.9"));
    ASSERT_EQ(t.webFetcher.requests.size(), 1u);
    EXPECT_EQ(t.webFetcher.requests[0].timeoutMs, 30000);
}

TEST(ConvertMoney, WithoutAConverterAddressNothingIsFetched) {
    TestSession t;
    t.dialogs.expect("Currency conversion is not set up.\n\n"
                     "Enter the address of a currency converter in the setting puconvaddr\n"
                     "(the table syspaths in the start-up folder).",
                     kQuestion, "Warning");
    // The missing address is reported and zero returned before the fetcher is called, as the empty
    // request list confirms.
    EXPECT_EQ(convertMoney(t.session, "USD", "EUR"), Decimal());
    EXPECT_TRUE(t.webFetcher.requests.empty());
}

} // namespace
} // namespace cofferly::finance
