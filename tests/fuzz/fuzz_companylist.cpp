// The company list on any bytes as "empresa.zep": read, upgraded when its layout is an older one (its plain
// passwords protected on the way), opened and every row read. A damaged list must be refused with a
// message, never crash.
#include "fuzzinput.h"

#include "platform/xbase/error.h"
#include "platform/xbase/workspace.h"
#include "startup/creaemp.h"
#include "startup/settings.h"

#include <QDir>
#include <QFile>

using namespace tandoril;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString folder = fuzz::scratch().filePath(QStringLiteral("inst"));
    QDir().mkpath(folder);
    for (const char* left : {companylist::kOldCopyName, "empresa.tmp"})
        QFile::remove(QDir(folder).filePath(QLatin1String(left)));
    fuzz::writeInput(QStringLiteral("inst/") + QLatin1String(companylist::kFileName),
                     fuzz::bytesOf(data, size));

    InstallSettings settings;
    settings.baseFolder = fuzz::scratch().filePath(QStringLiteral("base"));
    xbase::Workspace& workspace = xbase::Workspace::instance();
    const CompanyListResult list = prepareCompanyList(folder, settings);
    if (list.ok) {
        xbase::WorkArea* emp = workspace.find(QLatin1String(companylist::kAlias));
        if (emp == nullptr)
            __builtin_trap(); // an opened list is open under its alias
        try {
            for (emp->goTop(); !emp->eof(); emp->skip(1))
                for (const char* field :
                     {"primera", "des", "servidor", "datos", "usuario", "clave", "rutap2"})
                    (void)emp->text(field);
        } catch (const xbase::Error&) {
            // A row the engine cannot read is refused with its Error; a missing or damaged field never gets
            // this far, the list being refused when it opens.
        }
    } else if (list.message.isEmpty()) {
        __builtin_trap(); // a refused list is always explained
    }
    workspace.closeAll();
    return 0;
}
