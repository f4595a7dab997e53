// The Qt printer (to PDF, offscreen) and the web fetcher against a local
// server: page layout across pages, bodies, content types and time-outs.

#include "platform/QtPrinter.h"
#include "platform/QtWebFetcher.h"
#include "support/TestSession.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <memory>
#include <vector>

namespace cofferly::platform {
namespace {

// Searches the raw bytes of the file, so it counts only page objects stored as plain text. The
// result -1, for a file that cannot be opened or does not start with the PDF mark, fails both the
// check for one page and the check for more than three.
int pdfPageCount(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray pdf = f.readAll();
    if (!pdf.startsWith("%PDF"))
        return -1;
    // Each page object carries "/Type /Page" (the page tree "/Type /Pages").
    return int(pdf.count("/Type /Page\n") + pdf.count("/Type /Page ") + pdf.count("/Type /Page/") +
               pdf.count("/Type /Page>"));
}

TEST(QtPrinter, ReportRunsOverAsManyPagesAsItNeeds) {
    testing::ensureQApplication();
    QTemporaryDir dir;
    QtPrinter printer;
    TextReport shortReport{"Help - BS403S0201", {"First line", "\tTabbed line"}};
    const QString one = dir.filePath("one.pdf");
    ASSERT_TRUE(printer.printToPdf(shortReport, one.toStdString()));
    EXPECT_EQ(pdfPageCount(one), 1);

    TextReport longReport{"Long", {}};
    // With three pages or fewer, one page would have to hold at least 134 of these 400 lines.
    for (int i = 0; i < 400; ++i)
        longReport.lines.push_back("Line " + std::to_string(i));
    const QString many = dir.filePath("many.pdf");
    ASSERT_TRUE(printer.printToPdf(longReport, many.toStdString()));
    EXPECT_GT(pdfPageCount(many), 3);

    EXPECT_FALSE(printer.printToPdf(shortReport, "/no/such/folder/x.pdf"));
}

// Answers every connection with `response` once the request has arrived;
// with an empty response it never answers.
class LocalServer {
public:
    // Both handlers run from the event loop of the test's own thread, so the server answers only
    // while fetch lets that loop turn. No port is given to listen, so the system picks a free one
    // and address() reads it back. The outer handler captures this: the object must stay where it
    // was built.
    explicit LocalServer(QByteArray response) : m_response(std::move(response)) {
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            // One signal can stand for several waiting connections, so the loop takes them until
            // none is left.
            while (QTcpSocket* s = m_server.nextPendingConnection()) {
                m_sockets.push_back(s);
                QObject::connect(s, &QTcpSocket::readyRead, s, [this, s] {
                    // The request is read and dropped: its path and headers have no influence on
                    // the answer.
                    s->readAll();
                    if (!m_response.isEmpty()) {
                        s->write(m_response);
                        // Qt closes the connection only after the bytes just written have gone
                        // out.
                        s->disconnectFromHost();
                    }
                });
            }
        });
        m_server.listen(QHostAddress::LocalHost);
    }
    std::string address(const char* path) const {
        return "http://127.0.0.1:" + std::to_string(m_server.serverPort()) + path;
    }

private:
    QTcpServer m_server;
    QByteArray m_response;
    // Not owned here: each socket is a child of m_server and is deleted with it.
    std::vector<QTcpSocket*> m_sockets;
};

TEST(QtWebFetcher, ReturnsTheRawBodyAndContentType) {
    testing::ensureQApplication();
    const QByteArray body = "<html><body>1 EUR = 0.85 GBP</body></html>";
    // The length is taken from the body, 42 bytes here, so a changed body needs no change in the
    // header.
    LocalServer server("HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\n"
                       "Content-Length: " +
                       QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
    QtWebFetcher fetcher;
    const WebPage page = fetcher.fetch(server.address("/convert?a=1"), 5000);
    EXPECT_TRUE(page.ok) << page.error;
    EXPECT_EQ(page.status, 200);
    EXPECT_EQ(page.contentType, "text/html; charset=utf-8");
    EXPECT_EQ(page.body, body.toStdString());
}

TEST(QtWebFetcher, ErrorStatusIsNotOk) {
    testing::ensureQApplication();
    LocalServer server(
        "HTTP/1.1 404 Not Found\r\nContent-Length: 4\r\nConnection: close\r\n\r\ngone");
    const WebPage page = QtWebFetcher().fetch(server.address("/x"), 5000);
    EXPECT_FALSE(page.ok);
    EXPECT_EQ(page.status, 404);
}

TEST(QtWebFetcher, TimesOutWhenNoAnswerComes) {
    testing::ensureQApplication();
    // The connection is still accepted and the request read, so only the limit of 200 ms can end
    // this fetch.
    LocalServer silent{QByteArray()};
    QElapsedTimer clock;
    clock.start();
    const WebPage page = QtWebFetcher().fetch(silent.address("/"), 200);
    EXPECT_FALSE(page.ok);
    EXPECT_EQ(page.error, "timed out");
    EXPECT_LT(clock.elapsed(), 3000);
}

TEST(QtWebFetcher, RefusesAddressesThatAreNotWebPages) {
    // An empty address, another scheme and plain words: no server is started, as a refusal needs
    // none.
    for (const char* a : {"", "file:///etc/passwd", "not an address"})
        EXPECT_FALSE(QtWebFetcher().fetch(a, 100).ok) << a;
}

} // namespace
} // namespace cofferly::platform
