#pragma once

#include "services/msgweb.h"
#include "startup/settings.h"

#include <QString>

namespace tandoril {

// What the web helpers take from the installation settings: the hosts, the sales taxpayer, the base folder
// and every request's time-out and trusted certificate.
services::WebSettings webSettings(const InstallSettings& settings, const QString& installationFolder);

} // namespace tandoril
