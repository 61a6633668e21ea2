#include "startup/creaemp.h"

#include "platform/xbase/workspace.h"
#include "startup/protection.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace tandoril {
namespace {

using xbase::FieldSpec;
using xbase::FieldType;

const std::vector<FieldSpec>& listFields() {
    static const std::vector<FieldSpec> fields = {
        {QStringLiteral("primera"), FieldType::Character, 1, 0},
        {QStringLiteral("des"), FieldType::Character, 30, 0},
        {QStringLiteral("servidor"), FieldType::Character, 50, 0},
        {QStringLiteral("datos"), FieldType::Character, 20, 0},
        {QStringLiteral("usuario"), FieldType::Character, 30, 0},
        {QStringLiteral("clave"), FieldType::Character, ClaveProtector::kProtectedWidth, 0},
        {QStringLiteral("rutap2"), FieldType::Character, 50, 0},
    };
    return fields;
}

QString listPath(const QString& folder, const char* name) {
    return QDir(folder).filePath(QLatin1String(name));
}

// Puts a list written whole under another name in place of `path`, in one step.
void replaceList(const QString& written, const QString& path) {
    if (std::rename(QFile::encodeName(written).constData(), QFile::encodeName(path).constData()) != 0) {
        QFile::remove(written);
        throw xbase::Error(QStringLiteral("No se puede reemplazar el archivo %1.").arg(path));
    }
}

enum class Layout {
    Current, // every field of the list, each of its type and at least its width
    Older,   // an earlier list: no `rutap2`, or a `clave` too narrow for the protected form
    Damaged, // a field missing, of another type or narrower than the list keeps: not a list to rebuild
};

// Which layout the list at `path` has. A field is found by its whole name: a damaged name (a zero byte in
// it) is a missing field.
Layout layoutOf(const QString& path) {
    xbase::Workspace& workspace = xbase::Workspace::instance();
    const QString probe = QStringLiteral("emp_probe");
    xbase::WorkArea& area = workspace.use(path, probe);
    const std::vector<FieldSpec> present = area.fields();
    workspace.close(probe);
    Layout layout = Layout::Current;
    for (const FieldSpec& wanted : listFields()) {
        const auto found = std::find_if(present.begin(), present.end(), [&wanted](const FieldSpec& field) {
            return field.name.compare(wanted.name, Qt::CaseInsensitive) == 0;
        });
        const bool older =
            wanted.name == QLatin1String("rutap2") ? found == present.end()
            : wanted.name == QLatin1String("clave")
                ? found != present.end() && found->type == wanted.type && found->width < wanted.width
                : false;
        if (older) {
            layout = Layout::Older;
            continue;
        }
        if (found == present.end() || found->type != wanted.type || found->width < wanted.width)
            return Layout::Damaged;
    }
    return layout;
}

// Builds the new list under a temporary name and renames it over the old one, so that the list is never
// left half-written; "empresa2.zep" keeps the old file byte for byte. Each row keeps its password as stored:
// a password in clear is written protected when its row is next saved.
void upgrade(const QString& folder) {
    xbase::Workspace& workspace = xbase::Workspace::instance();
    const QString path = listPath(folder, companylist::kFileName);
    const QString oldCopy = listPath(folder, companylist::kOldCopyName);
    const QString rebuilt = listPath(folder, "empresa.tmp");
    workspace.copyFile(path, oldCopy);
    workspace.createTable(rebuilt, listFields());
    const QString alias = QStringLiteral("emp_new");
    xbase::WorkArea& area = workspace.use(rebuilt, alias, xbase::OpenOptions(xbase::Share::Exclusive));
    area.appendFrom(oldCopy);
    workspace.close(alias);
    replaceList(rebuilt, path);
}

void createWithDefaultRow(const QString& folder, const InstallSettings& settings) {
    const QString server = abbreviateFolder(settings.baseFolderPath(folder), folder);
    if (server.size() > 50)
        throw xbase::Error(QStringLiteral("La carpeta base %1 no cabe en los 50 caracteres de la lista de "
                                          "empresas; elija otra en tandoril.conf.")
                               .arg(server));
    // Written whole under a temporary name first: a list that has its name always has its default row.
    xbase::Workspace& workspace = xbase::Workspace::instance();
    const QString path = listPath(folder, companylist::kFileName);
    const QString building = listPath(folder, "empresa.tmp");
    workspace.createTable(building, listFields());
    const QString alias = QStringLiteral("emp_new");
    xbase::WorkArea& area = workspace.use(building, alias, xbase::OpenOptions(xbase::Share::Exclusive));
    area.tryAppend();
    area.setText("primera", QStringLiteral("*"));
    area.setText("des", QLatin1String(companylist::kDefaultDescription));
    area.setText("servidor", server);
    area.setText("datos", QLatin1String(companylist::kDefaultDatabase));
    workspace.close(alias);
    replaceList(building, path);
}

} // namespace

void CREAEMP(const QString& installationFolder) {
    xbase::Workspace::instance().createTable(listPath(installationFolder, companylist::kFileName),
                                             listFields());
}

CompanyListResult prepareCompanyList(const QString& installationFolder, const InstallSettings& settings) {
    xbase::Workspace& workspace = xbase::Workspace::instance();
    const QString path = listPath(installationFolder, companylist::kFileName);
    try {
        if (workspace.tableExists(path)) {
            const auto unreadable = [&path](const QString& why) {
                return CompanyListResult{
                    false, QStringLiteral(
                               "La lista de empresas %1 no se puede leer: %2\nEl archivo no se ha "
                               "modificado; sin la lista no se puede abrir ninguna empresa. Para empezar "
                               "con una lista nueva, cambie el nombre del archivo o muévalo a otra carpeta "
                               "(guárdelo: se puede recuperar) y vuelva a abrir el programa, que creará una "
                               "lista nueva con la empresa de demostración.")
                               .arg(QDir::toNativeSeparators(path), why)};
            };
            Layout layout = Layout::Damaged;
            try {
                layout = layoutOf(path);
            } catch (const xbase::Error& e) {
                return unreadable(e.message());
            }
            if (layout == Layout::Damaged)
                return unreadable(QStringLiteral("sus campos no son los de una lista de empresas."));
            if (layout == Layout::Older)
                upgrade(installationFolder);
        }
        if (!workspace.tableExists(path))
            createWithDefaultRow(installationFolder, settings);
        workspace.use(path, QLatin1String(companylist::kAlias),
                      xbase::OpenOptions(xbase::Share::Shared, xbase::WritePolicy::OnChange));
    } catch (const std::exception& e) {
        workspace.close(QStringLiteral("emp_new"));
        QFile::remove(listPath(installationFolder, "empresa.tmp"));
        return {false, QStringLiteral("No se puede preparar la lista de empresas %1: %2")
                           .arg(path, QString::fromUtf8(e.what()))};
    }
    return {true, {}};
}

} // namespace tandoril
