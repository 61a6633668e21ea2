#pragma once

namespace tandoril::services {

// Moves every voucher date of the company one year (365 days) later, after the user confirms, in one
// transaction: all six date columns move or none. True when the dates moved.
bool U_FECHA33();

} // namespace tandoril::services
