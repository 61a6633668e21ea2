#pragma once

#include "startup/settings.h"

#include <QString>

namespace tandoril {

// The company list "empresa.zep" in the installation folder: one row per company database, fields
// `primera` (1; "*" on the default company), `des` (30), `servidor` (50), `datos` (20), `usuario` (30),
// `clave` (the protected password, widened from 20 to hold the protected form) and `rutap2` (50).
namespace companylist {
inline constexpr const char* kFileName = "empresa.zep";
inline constexpr const char* kOldCopyName = "empresa2.zep";
inline constexpr const char* kAlias = "emp";
inline constexpr const char* kDefaultDescription = "DEMO1";
inline constexpr const char* kDefaultDatabase = "ZEREZODU.mdb";
} // namespace companylist

// Creates the list empty in the current layout, replacing any file of that name. Throws xbase::Error.
void CREAEMP(const QString& installationFolder);

struct CompanyListResult {
    bool ok = false;
    QString message; // why the list cannot be used, naming the file
};

// Start-up's step for the company list: creates it with its default row when missing, rebuilds an older
// layout (without `rutap2`, or with the narrow `clave`) keeping the old file as "empresa2.zep", and opens
// it shared as `emp` for the whole run. Rows are kept as stored (a password in clear is protected when its
// row is saved). A damaged list is left as it is and reported, saying how to start with a new one.
CompanyListResult prepareCompanyList(const QString& installationFolder, const InstallSettings& settings);

} // namespace tandoril
