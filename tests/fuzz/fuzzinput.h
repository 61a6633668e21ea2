#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>

namespace tandoril::fuzz {

// A folder of the fuzzing process, where each input overwrites the files it is written to.
inline const QTemporaryDir& scratch() {
    static const QTemporaryDir dir;
    return dir;
}

inline QByteArray bytesOf(const std::uint8_t* data, std::size_t size) {
    return QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}

// Writes the input as a file of the scratch folder and gives its path.
inline QString writeInput(const QString& name, const QByteArray& bytes) {
    const QString path = scratch().filePath(name);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes);
    return path;
}

} // namespace tandoril::fuzz
