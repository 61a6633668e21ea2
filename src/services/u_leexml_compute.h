#pragma once

// XML documents read into rows, one row per element in document order: its name and its text (the text of
// the element and of everything inside it, without surrounding blanks), both cut to 100 characters, as the
// local table `xml` keeps them.

#include <QByteArray>
#include <QString>
#include <vector>

namespace tandoril::services {

struct XmlLimits {
    int depth = 256;                   // elements inside elements
    qint64 bytes = 64LL * 1024 * 1024; // the document
};

struct XmlNodeRow {
    QString name; // dato2
    QString text; // dato3
    bool operator==(const XmlNodeRow&) const = default;
};

struct XmlRows {
    std::vector<XmlNodeRow> rows; // empty when refused
    QString error;                // why the document was refused, in Spanish; empty when read
    bool ok() const { return error.isEmpty(); }
};

// The rows of a document held in `bytes`. A malformed document, one nested deeper or larger than the limits,
// gives no rows and the reader's reason with its line.
XmlRows readXmlNodes(const QByteArray& bytes, const XmlLimits& limits = {});

// The layout of the local table `xml`: dato1 C10 (left blank), dato2 C100, dato3 C100.
inline constexpr int kXmlTextWidth = 100;

} // namespace tandoril::services
