/*
 * Turns the maintenance frame's requests to add, change or delete a company into writes on the
 * list's work area. Adding and changing meet in one routine, which builds an entry, hands it to
 * saveEntry with the protector and takes a blank answer as success; other text is shown and the
 * request fails.
 */
#include "startup/u_ruta22_store.h"

#include "platform/gui/msgbox.h"
#include "platform/text/collation.h"
#include "platform/xbase/workarea.h"
#include "platform/xbase/workspace.h"
#include "startup/creaemp.h"
#include "startup/u_ruta22.h"

namespace tandoril::companylist {

bool CompanyListStore::contains(const QString& key) {
    xbase::WorkArea* emp = xbase::Workspace::instance().find(QLatin1String(kAlias));
    if (emp == nullptr)
        return false;
    // The scan moves the record pointer of an area shared by alias, so the position is kept and
    // put back.
    const auto start = emp->recNo();
    bool found = false;
    for (emp->goTop(); !emp->eof() && !found; emp->skip())
        found = text::upper(emp->text("des").trimmed()) == text::upper(key.trimmed());
    emp->goTo(start);
    return found;
}

bool CompanyListStore::save(xbase::WorkArea& table, const masters::MasterRow& row, bool adding) {
    const CompanyEntry entry{row.value("des"),     row.value("servidor"), row.value("datos"),
                             row.value("usuario"), row.value("clave"),    row.value("rutap2")};
    const QString refused = saveEntry(table, entry, adding, m_protector);
    if (!refused.isEmpty())
        gui::MsgAlert(refused);
    return refused.isEmpty();
}

bool CompanyListStore::add(xbase::WorkArea& table, const masters::MasterRow& row) {
    return save(table, row, true);
}

bool CompanyListStore::change(xbase::WorkArea& table, const masters::MasterRow& row) {
    // Only a field the caller left out is filled from the table's current record; one present but
    // blank stays blank.
    masters::MasterRow kept = row;
    if (!kept.contains("servidor"))
        kept["servidor"] = table.text("servidor").trimmed();
    if (!kept.contains("rutap2"))
        kept["rutap2"] = table.text("rutap2").trimmed();
    if (!kept.contains("des"))
        kept["des"] = table.text("des").trimmed();
    return save(table, kept, false);
}

bool CompanyListStore::remove(xbase::WorkArea& table) {
    if (deleteCurrent(table))
        return true;
    gui::MsgAlert(QStringLiteral("No se pudo borrar la empresa: el registro no está disponible"));
    return false;
}

} // namespace tandoril::companylist
