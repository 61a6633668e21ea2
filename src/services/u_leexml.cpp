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
    const QString alias = QStringLiteral("xml");
    const QString table = QDir(QDir::currentPath()).filePath(alias);
    xbase::Workspace& workspace = xbase::Workspace::instance();
    try {
        workspace.close(alias);
        workspace.createTable(table, xmlLayout());
        xbase::WorkArea& area = workspace.use(table, alias, xbase::OpenOptions(xbase::Share::Exclusive));
        for (const XmlNodeRow& row : rows) {
            area.tryAppend();
            area.setText("dato2", row.name);
            area.setText("dato3", row.text);
        }
        area.goTop();
    } catch (const xbase::Error& error) {
        workspace.close(alias);
        gui::MsgStop(error.message());
        return false;
    }
    return true;
}

} // namespace tandoril::services
