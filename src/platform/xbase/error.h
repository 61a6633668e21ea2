#pragma once

#include <QString>
#include <stdexcept>

namespace tandoril::xbase {

// The one failure of the table engine: I/O errors, damaged files, a field that does not exist, a value that
// does not fit its field, conflicting opens. The message is Spanish and names the file.
class Error : public std::runtime_error {
public:
    explicit Error(const QString& message);
    QString message() const;
};

// A file that is not a dBASE III table this engine can read: its header lies about its sizes or holds
// descriptors out of range. Callers that can rebuild such a file tell it apart from the other failures.
class DamagedTable : public Error {
public:
    using Error::Error;
};

} // namespace tandoril::xbase
