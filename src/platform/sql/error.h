#pragma once

#include <QString>

namespace tandoril::sql {

// What a failure of the database means for the user, whatever the engine that said it.
enum class ErrorKind {
    OutOfRange,   // a value does not fit its column (a number too large, a text too long)
    Full,         // the table, the database or its disk has no more room
    LockWait,     // another session holds the rows (lock wait time-out, deadlock, a locked file)
    Connection,   // the server cannot be reached, or the connection was lost
    AccessDenied, // the user of the connection may not do it (rights, log-in, a read-only file)
    Other,
};

// A failure as the database reports it. `description` is the database's own words; `source` names who raised
// it (the engine, or this layer for a connection that is not open); `nativeCode` is the engine's error
// number; `state` the SQLSTATE when the engine gives one.
struct Error {
    QString description;
    QString source;
    QString nativeCode;
    QString state;

    // The full report: the advice, the description, then source, native code and state when known, one per
    // line.
    QString report() const;
    // The advice (when the kind has one) on its own line before the description.
    QString explained() const;
    // Whether the failure is the loss of the connection to the server, after which the client cannot know
    // what became of the statement: the client library's "server has gone away" and "lost connection"
    // (2006, 2013, 2055), or an SQLSTATE of the connection exceptions (class 08).
    bool connectionLost() const;
    // The kind, from the engine's code: MariaDB error numbers and SQLSTATE, SQLite result codes, SQL Server
    // native error numbers.
    ErrorKind kind() const;
    // Whether the next statement of the same kind will fail the same way until someone acts (no room, no
    // connection, no rights, rows held by another session): a caller working through many rows stops there.
    bool repeats() const;
};

// One Spanish sentence that says what happened and what to do; empty for ErrorKind::Other.
QString advice(ErrorKind kind);

} // namespace tandoril::sql
