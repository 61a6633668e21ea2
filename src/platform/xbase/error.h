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

} // namespace tandoril::xbase
