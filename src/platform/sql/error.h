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
    // Whether the failure is the loss of the connection to the server, after which the client cannot know
    // what became of the statement: the client library's "server has gone away" and "lost connection"
    // (2006, 2013, 2055), or an SQLSTATE of the connection exceptions (class 08).
    bool connectionLost() const;
};

} // namespace tandoril::sql
