// A second process for the kill tests: writes of the program's own code, one after the other until the
// test kills it. It prints "ready" when the first write is about to begin, and "filling" when the work
// tables are made and the cash flow's fillings begin.
//   worktable <work folder> <first> CREATMP, then the cash flow filled again and again: with n = first,
//                                   first + 1, ..., cashFlowRows(n) rows whose `cuenta` is "V<n>", written
//                                   on close
//   newlist <installation folder>   the first start's company list made, then removed, again and again
//   upgrade <installation folder> <old list>
//                                   the older list put in place (whole, under another name first) and
//                                   upgraded by the start's step, again and again
// Messages the code would show go to standard error.
#include "data/worktables.h"
#include "platform/gui/msgbox.h"
#include "platform/xbase/workspace.h"
#include "startup/creaemp.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <cstdio>
#include <cstdlib>

namespace {

using namespace tandoril;

class ErrorOutput final : public gui::MessagePresenter {
public:
    int present(const gui::MessageRequest& request) override {
        std::fprintf(stderr, "%s\n", qPrintable(request.text));
        return 0;
    }
};

[[noreturn]] void fail(const QString& why) {
    std::fprintf(stderr, "killedwriter: %s\n", qPrintable(why));
    std::exit(1);
}

// Kept in step with the test, which checks that a cash flow's rows agree with its mark.
int cashFlowRows(int n) {
    return 300 + (n % 40) * 53;
}

void fillCashFlow(const QString& folder, int n) {
    xbase::Workspace& workspace = xbase::Workspace::instance();
    xbase::WorkArea& area = workspace.use(QDir(folder).filePath(QStringLiteral("tmpfc")),
                                          QStringLiteral("fc"), xbase::OpenOptions(xbase::Share::Exclusive));
    area.zap();
    const QString mark = QStringLiteral("V%1").arg(n);
    for (int row = 1; row <= cashFlowRows(n); ++row) {
        area.tryAppend();
        area.setText("cuenta", mark);
        area.setText("nombre", QStringLiteral("Cuenta número %1").arg(row));
        area.setNumber("monto", text::Decimal(row));
    }
    workspace.close(QStringLiteral("fc"));
}

void prepareList(const QString& folder) {
    InstallSettings settings;
    settings.baseFolder = QStringLiteral("veramix");
    const CompanyListResult result = prepareCompanyList(folder, settings);
    if (!result.ok)
        fail(result.message);
    xbase::Workspace::instance().closeAll();
}

// Puts a copy of `from` in place of `to` in one step.
void putInPlace(const QString& from, const QString& to) {
    const QString building = to + QStringLiteral(".copia");
    QFile::remove(building);
    if (!QFile::copy(from, building) ||
        std::rename(QFile::encodeName(building).constData(), QFile::encodeName(to).constData()) != 0)
        fail(QStringLiteral("cannot put %1 in place").arg(to));
}

} // namespace

int main(int argc, char** argv) {
    const QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    ErrorOutput output;
    const gui::ScopedPresenter presenter(output);
    const QString mode = arguments.value(1);
    const QString folder = arguments.value(2);
    const QString list = QDir(folder).filePath(QLatin1String(companylist::kFileName));
    std::printf("ready\n");
    std::fflush(stdout);
    try {
        if (mode == u"worktable" && arguments.size() == 4) {
            if (!data::CREATMP(folder))
                fail(QStringLiteral("CREATMP failed"));
            std::printf("filling\n");
            std::fflush(stdout);
            for (int n = arguments.at(3).toInt();; ++n)
                fillCashFlow(folder, n);
        } else if (mode == u"newlist") {
            for (;;) {
                prepareList(folder);
                QFile::remove(list);
            }
        } else if (mode == u"upgrade" && arguments.size() == 4) {
            for (;;) {
                QFile::remove(QDir(folder).filePath(QLatin1String(companylist::kOldCopyName)));
                putInPlace(arguments.at(3), list);
                prepareList(folder);
            }
        }
    } catch (const std::exception& e) {
        fail(QString::fromUtf8(e.what()));
    }
    fail(QStringLiteral("usage: killedwriter worktable|newlist|upgrade FOLDER [OLD LIST]"));
}
