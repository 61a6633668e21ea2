#pragma once

// The company list as a master of the maintenance frame: its rows are kept in the list file itself, so a
// change is written there under the row's lock, the password protected, and a refused change is said and
// leaves the list as it was.

#include "masters/maintenance.h"
#include "startup/protection.h"

namespace tandoril::companylist {

class CompanyListStore final : public masters::MaintenanceStore {
public:
    explicit CompanyListStore(ClaveProtector protector) : m_protector(std::move(protector)) {}

    // Whether the list (open as `emp`) holds the description, its case and trailing blanks aside.
    bool contains(const QString& key) override;
    // The row's fields: "des", "servidor", "datos", "usuario", "clave" (in clear) and "rutap2".
    bool add(xbase::WorkArea& table, const masters::MasterRow& row) override;
    // Only "servidor" and "rutap2" change once a row exists.
    bool change(xbase::WorkArea& table, const masters::MasterRow& row) override;
    bool remove(xbase::WorkArea& table) override;

private:
    bool save(xbase::WorkArea& table, const masters::MasterRow& row, bool adding);
    ClaveProtector m_protector;
};

} // namespace tandoril::companylist
