/*
 * Keeps the message as UTF-8 inside std::runtime_error and decodes it on request.
 */
#include "platform/xbase/error.h"

namespace tandoril::xbase {

Error::Error(const QString& message) : std::runtime_error(message.toStdString()) {}

QString Error::message() const {
    return QString::fromUtf8(what());
}

} // namespace tandoril::xbase
