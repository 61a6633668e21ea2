#include "services/u_leexml.h"

#include "platform/gui/msgbox.h"
#include "platform/gui/waitmsg.h"
#include "platform/xbase/error.h"
#include "platform/xbase/workspace.h"

#include <QDir>
#include <QFile>

namespace tandoril::services {

namespace {

XmlRows readFile(const QString& path, const XmlLimits& limits) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        XmlRows missing;
        missing.error = QStringLiteral("No se pudo leer el archivo");
        return missing;
    }
    if (file.size() > limits.bytes) {
        XmlRows large;
        large.error = QStringLiteral("El documento XML excede el límite de %1 bytes").arg(limits.bytes);
        return large;
    }
    return readXmlNodes(file.readAll(), limits);
}

std::vector<xbase::FieldSpec> xmlLayout() {
    return {{QStringLiteral("dato1"), xbase::FieldType::Character, 10, 0},
            {QStringLiteral("dato2"), xbase::FieldType::Character, kXmlTextWidth, 0},
            {QStringLiteral("dato3"), xbase::FieldType::Character, kXmlTextWidth, 0}};
}

const QString kBuildingName = QStringLiteral("xml_new");

// The table being built, closed whatever its state and removed.
void discard(const QString& path) {
    xbase::Workspace& workspace = xbase::Workspace::instance();
    try {
        workspace.close(kBuildingName);
    } catch (const xbase::Error&) {
        // Its rows are not wanted: the failure has been told.
    }
    QFile::remove(path + QStringLiteral(".dbf"));
}

// Puts the table written at `fresh` in place of `table`: the old file is moved aside and removed only once
// the new one has its name, and put back when it cannot be given.
void replaceTable(const QString& fresh, const QString& table) {
    xbase::Workspace& workspace = xbase::Workspace::instance();
    if (!workspace.tableExists(table)) {
        workspace.moveTable(fresh, table);
        return;
    }
    const QString aside = table + QStringLiteral("_old");
    QFile::remove(aside + QStringLiteral(".dbf"));
    const QString moved = workspace.moveTable(table, aside);
    try {
        workspace.moveTable(fresh, table);
    } catch (const xbase::Error&) {
        workspace.moveTable(aside, moved);
        throw;
    }
    QFile::remove(aside + QStringLiteral(".dbf"));
}

} // namespace

bool U_LEEXML(const QStringList& names, const QString& folder, const XmlLimits& limits, qint64 rowBound) {
    std::vector<XmlNodeRow> rows;
    for (const QString& name : names) {
        const QString path = QDir(folder).filePath(name);
        // A file may give the rows the import has left, and no more than a document may.
        XmlLimits left = limits;
        left.nodes = std::min(limits.nodes, rowBound - static_cast<qint64>(rows.size()));
        const XmlRows read = gui::MSGRUN_ZEP(name, QStringLiteral("Registrando"),
                                             [&](gui::WaitBox&) { return readFile(path, left); });
        if (!read.ok()) {
            const bool importBound = read.tooManyNodes && left.nodes < limits.nodes;
            gui::MsgStop(QDir::toNativeSeparators(path) + QStringLiteral(": ") +
                         (importBound ? xmlImportTooLarge(rowBound) : read.error));
            return false;
        }
        rows.insert(rows.end(), read.rows.begin(), read.rows.end());
    }
    const QDir here(QDir::currentPath());
    const QString alias = QStringLiteral("xml");
    const QString table = here.filePath(alias);
    const QString fresh = here.filePath(kBuildingName);
    xbase::Workspace& workspace = xbase::Workspace::instance();
    // The rows are written whole under another name first: a table that cannot be written (a full disk)
    // leaves `xml` as it was.
    try {
        workspace.close(kBuildingName);
        workspace.createTable(fresh, xmlLayout());
        xbase::WorkArea& area =
            workspace.use(fresh, kBuildingName, xbase::OpenOptions(xbase::Share::Exclusive));
        for (const XmlNodeRow& row : rows) {
            area.tryAppend();
            area.setText("dato2", row.name);
            area.setText("dato3", row.text);
        }
        workspace.close(kBuildingName);
        workspace.close(alias);
        replaceTable(fresh, table);
        xbase::WorkArea& imported = workspace.use(table, alias, xbase::OpenOptions(xbase::Share::Exclusive));
        imported.goTop();
    } catch (const xbase::Error& error) {
        discard(fresh);
        gui::MsgStop(QStringLiteral("No se pudo grabar la tabla %1: %2\nLa tabla quedó como estaba.")
                         .arg(QDir::toNativeSeparators(table), error.message()));
        return false;
    }
    return true;
}

} // namespace tandoril::services
