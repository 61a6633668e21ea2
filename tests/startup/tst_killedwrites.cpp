// Writes killed at any moment (SIGKILL: nothing of the program runs after it) leave each file as it was
// before or as the write made it, readable, never half-written or empty: the work tables as CREATMP makes
// them and the cash flow as it is filled again, the company list as the first start creates it and as a
// start upgrades an older one. The temporary files a killed write leaves are gone at the next opening of
// the folder. The killed process is killedwriter.cpp, writing over and over; the moments are random and
// the seed is in the output.
#include "data/worktables.h"
#include "platform/xbase/workspace.h"
#include "startup/creaemp.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <functional>
#include <gtest/gtest.h>
#include <random>
#include <thread>

namespace {

using namespace tandoril;

constexpr int kKills = 24;
// The kill comes this long at most after the writer is ready: long enough to reach its second round of
// writes, short enough to keep the test's time small.
constexpr std::chrono::microseconds kLatestKill{30000};

QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

int cashFlowRows(int n) { // as killedwriter.cpp writes them
    return 300 + (n % 40) * 53;
}

class KilledWrites : public ::testing::Test {
protected:
    KilledWrites() {
        const unsigned seed = std::random_device()();
        RecordProperty("seed", std::to_string(seed));
        std::printf("random seed %u\n", seed);
        m_random.seed(seed);
    }
    void TearDown() override { xbase::Workspace::instance().closeAll(); }

    // Starts the writer with `arguments(kill)`, waits for its line `cues[kill % cues.size()]`, kills it at
    // a random moment after it and runs `check`, kKills times.
    void killAtRandomMoments(const std::function<QStringList(int)>& arguments, const QList<QByteArray>& cues,
                             const std::function<void()>& check) {
        std::uniform_int_distribution<long long> moment(0, kLatestKill.count());
        for (int kill = 0; kill < kKills && !HasFatalFailure(); ++kill) {
            SCOPED_TRACE(kill);
            QProcess writer;
            writer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            writer.start(QStringLiteral(KILLED_WRITER), arguments(kill));
            ASSERT_TRUE(writer.waitForStarted());
            const QByteArray cue = cues.at(kill % cues.size());
            QByteArray line;
            // Generous waits: they bound a hang on a loaded machine and measure nothing.
            while (line != cue && (writer.canReadLine() || writer.waitForReadyRead(60000)))
                line = writer.canReadLine() ? writer.readLine().trimmed() : line;
            ASSERT_EQ(line, cue);
            std::this_thread::sleep_for(std::chrono::microseconds(moment(m_random)));
            ASSERT_EQ(writer.state(), QProcess::Running) << "the writer gave up";
            writer.kill();
            ASSERT_TRUE(writer.waitForFinished(60000));
            check();
        }
    }

    QTemporaryDir dir; // in /tmp
    std::mt19937 m_random;
};

} // namespace

TEST_F(KilledWrites, WorkTablesAreWholeAndTheCashFlowIsOneOfItsFillings) {
    const QString folder = data::workFolder(dir.filePath(QStringLiteral("veramix")));
    ASSERT_TRUE(data::CREATMP(folder));
    const auto writer = [&](int kill) {
        return QStringList{QStringLiteral("worktable"), folder, QString::number(1000 * kill)};
    };
    // Half of the kills come while the work tables are made, half while the cash flow is filled.
    killAtRandomMoments(writer, {"ready", "filling"}, [&] {
        xbase::Workspace next; // its first use of the folder removes what the killed write left
        xbase::WorkArea& fc = next.use(QDir(folder).filePath(QStringLiteral("tmpfc")), QStringLiteral("fc"),
                                       xbase::Share::Exclusive);
        const QString mark = fc.text("cuenta").trimmed();
        const std::uint32_t rows = fc.recCount();
        if (rows > 0) { // empty before the first filling
            ASSERT_TRUE(mark.startsWith(u'V')) << mark.toStdString();
            EXPECT_EQ(rows, static_cast<std::uint32_t>(cashFlowRows(mark.mid(1).toInt())));
        }
        int others = 0;
        for (fc.goTop(); !fc.eof(); fc.skip())
            others += fc.text("cuenta").trimmed() != mark;
        EXPECT_EQ(others, 0);
        next.closeAll();
        EXPECT_EQ(QDir(folder).entryList({QStringLiteral(".*.tmp")}, QDir::Files | QDir::Hidden),
                  QStringList());
        for (const data::LocalTable& table : data::localTables())
            EXPECT_NO_THROW(next.tableFields(QDir(folder).filePath(table.name))) << table.name.toStdString();
    });
}

TEST_F(KilledWrites, FirstStartLeavesNoListOrTheListWithItsDefaultRow) {
    const QString list = QDir(dir.path()).filePath(QLatin1String(companylist::kFileName));
    const auto writer = [&](int) { return QStringList{QStringLiteral("newlist"), dir.path()}; };
    killAtRandomMoments(writer, {"ready"}, [&] {
        if (!QFile::exists(list))
            return;
        xbase::Workspace next;
        xbase::WorkArea& emp = next.use(list, QStringLiteral("e"));
        ASSERT_EQ(emp.recCount(), 1u);
        EXPECT_EQ(emp.text("des").trimmed(), QLatin1String(companylist::kDefaultDescription));
        EXPECT_EQ(emp.text("datos").trimmed(), QLatin1String(companylist::kDefaultDatabase));
    });
}

TEST_F(KilledWrites, UpgradeLeavesTheOldListOrTheUpgradedOne) {
    const QString folder = dir.filePath(QStringLiteral("instalacion"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString list = QDir(folder).filePath(QLatin1String(companylist::kFileName));
    const QString oldCopy = QDir(folder).filePath(QLatin1String(companylist::kOldCopyName));
    // A list of the older layout (no `rutap2`, a narrow `clave`) kept outside the installation folder.
    const QString older = dir.filePath(QStringLiteral("antigua.zep"));
    xbase::Workspace& ws = xbase::Workspace::instance();
    ws.createTable(older, {{"primera", xbase::FieldType::Character, 1, 0},
                           {"des", xbase::FieldType::Character, 30, 0},
                           {"servidor", xbase::FieldType::Character, 50, 0},
                           {"datos", xbase::FieldType::Character, 20, 0},
                           {"usuario", xbase::FieldType::Character, 30, 0},
                           {"clave", xbase::FieldType::Character, 20, 0}});
    const QStringList companies = {QStringLiteral("EMPRESA A"), QStringLiteral("EMPRESA B"),
                                   QStringLiteral("EMPRESA C")};
    xbase::WorkArea& area = ws.use(older, QStringLiteral("old"), xbase::Share::Exclusive);
    for (const QString& company : companies) {
        area.tryAppend();
        area.setText("des", company);
        area.setText("datos", company.right(1));
        area.setText("clave", QStringLiteral("secreta"));
    }
    ws.close(u"old");
    const QByteArray old = readFile(older);

    const auto writer = [&](int) { return QStringList{QStringLiteral("upgrade"), folder, older}; };
    killAtRandomMoments(writer, {"ready"}, [&] {
        if (QFile::exists(oldCopy)) {
            EXPECT_EQ(readFile(oldCopy), old);
        }
        if (!QFile::exists(list) || readFile(list) == old)
            return;
        xbase::Workspace next;
        xbase::WorkArea& emp = next.use(list, QStringLiteral("e"));
        EXPECT_GT(emp.fieldPos("rutap2"), 0);
        QStringList found;
        for (emp.goTop(); !emp.eof(); emp.skip())
            found << emp.text("des").trimmed();
        EXPECT_EQ(found, companies);
    });
}
