#pragma once

#include <QString>

namespace tandoril::sql {

// A failure as the database reports it. `description` is the database's own words; `source` names who raised
// it (the engine, or this layer for a connection that is not open); `nativeCode` is the engine's error
// number; `state` the SQLSTATE when the engine gives one.
struct Error {
    QString description;
    QString source;
    QString nativeCode;
    QString state;

    // The full report: the description, then source, native code and state when known, one per line.
    QString report() const;
};

} // namespace tandoril::sql
