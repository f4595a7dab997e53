// Two or more launchers on one start-up folder write favourites at once:
// none may lose another's change, and the headings end up in line.
#include "SelectionTestSupport.h"
#include "launcher/FavouriteNodes.h"
#include "support/TestSession.h"
#include "tablestore/Table.h"

#include <QProcess>
#include <QStringList>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace cofferly;
using namespace cofferly::testing;

namespace {

// Runs real writer processes against one nodefile and then reads the table back, so the sharing is
// exercised between processes and not between threads of the test. The first case lets eight
// writers switch favourites together and compares every program with a value worked out
// beforehand. The second has another process hold the table while the heading pass runs here. Both
// read the result from disk after the writers have ended, and both rely on file order, where a
// heading stands before its programs.
TEST(SelectionSharing, EightLaunchersSwitchingFavouritesLoseNothing) {
    TestSession t;
    constexpr int kHeadings = 8, kPerHeading = 3, kWriters = 8, kRounds = 5;
    std::vector<NodeSpec> nodes;
    std::vector<bool> expected; // per program, after an odd number of switches
    int key = 0;
    for (int h = 0; h < kHeadings; ++h) {
        const std::string heading = std::to_string(++key) + "_";
        nodes.push_back({heading, "0_", "Heading " + heading, "", "", h % 2 == 0});
        for (int p = 0; p < kPerHeading; ++p) {
            const bool fav = (h + p) % 2 == 0;
            // Braced arguments are evaluated left to right, so the key is raised before progname
            // uses it: the first program is 2_ with BS402.
            nodes.push_back({std::to_string(++key) + "_", heading, "Program", "",
                             "BS" + std::to_string(400 + key), fav});
            // Right only while each program is switched an odd number of times in all, so kWriters
            // and kRounds cannot be changed freely.
            expected.push_back(!fav);
        }
    }
    writeNodefile(t.startupFolder(), nodes);

    std::vector<std::unique_ptr<QProcess>> writers;
    for (int w = 0; w < kWriters; ++w) {
        auto p = std::make_unique<QProcess>();
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->start(COFFERLY_FAVOURITES_WRITER,
                 {QString::fromStdString(t.startupFolder()), QString::number(w),
                  QString::number(kWriters), QString::number(kRounds)});
        writers.push_back(std::move(p));
    }
    for (auto& p : writers) {
        // A failed ASSERT leaves the test at once. The QProcess destructors then kill writers
        // still running, before the older TestSession is destroyed.
        ASSERT_TRUE(p->waitForFinished(60000));
        EXPECT_EQ(p->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p->exitCode(), 0);
    }

    auto table = tablestore::openTable(t.startupFolder() + "nodefile.dbf");
    std::vector<bool> programs;
    bool headingFlag = false, anyProgram = false;
    int headings = 0;
    // Judges the heading just completed. It runs when the next heading appears and once more after
    // the loop for the last one; the count skips the call made before the first.
    auto checkHeading = [&] {
        if (headings > 0) {
            EXPECT_EQ(headingFlag, anyProgram) << "heading " << headings;
        }
    };
    for (table->goTop(); !table->eof(); table->skip()) {
        if (table->trimmed("progname").empty()) {
            checkHeading();
            ++headings;
            headingFlag = table->logical("favourite");
            anyProgram = false;
            continue;
        }
        programs.push_back(table->logical("favourite"));
        anyProgram = anyProgram || programs.back();
    }
    checkHeading();
    EXPECT_EQ(headings, kHeadings);
    EXPECT_EQ(programs, expected);
}

TEST(SelectionSharing, TheClosingPassWaitsForAWriteInProgress) {
    TestSession t;
    writeNodefile(t.startupFolder(), {{"1_", "0_", "Transactions", "", "", false},
                                      {"2_", "1_", "Manage Transactions", "", "BS421", false}});
    QProcess holder;
    holder.start(COFFERLY_FAVOURITES_WRITER,
                 {QString::fromStdString(t.startupFolder()), "hold", "2_", "400"});
    // Waits for the child's word that it holds the table. Without this the pass could finish
    // before the write had begun.
    ASSERT_TRUE(holder.waitForReadyRead(20000));
    ASSERT_EQ(holder.readLine().trimmed().toStdString(), "locked");
    // The other launcher is writing: the pass reads its program only after it.
    launcher::alignHeadingFavourites(t.session);
    ASSERT_TRUE(holder.waitForFinished(20000));
    EXPECT_EQ(holder.exitCode(), 0);
    auto table = tablestore::openTable(t.startupFolder() + "nodefile.dbf");
    table->goTop();
    // Both records were written with the flag false, so true here means the pass saw the holder's
    // change.
    EXPECT_TRUE(table->logical("favourite")) << "the heading follows the program written meanwhile";
}

} // namespace
