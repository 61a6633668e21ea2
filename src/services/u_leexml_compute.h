#pragma once

// XML documents read into rows, one row per element in document order: its name and its text (the text of
// the element and of everything inside it, without surrounding blanks), both cut to 100 characters, as the
// local table `xml` keeps them.

#include <QByteArray>
#include <QString>
#include <vector>

namespace tandoril::services {

// The rows an import of XML files may give, all its files together: about 105 MB of table `xml`.
inline constexpr qint64 kXmlImportRows = 500'000;

struct XmlLimits {
    int depth = 256;                   // elements inside elements
    qint64 bytes = 64LL * 1024 * 1024; // the document
    // What the document may expand to: its characters with every entity reference replaced (counted before
    // the document is parsed, so that a few short references to long entities never reach the parser), and
    // its elements, one row each.
    qint64 text = 64LL * 1024 * 1024;
    qint64 nodes = kXmlImportRows;
};

struct XmlNodeRow {
    QString name; // dato2
    QString text; // dato3
    bool operator==(const XmlNodeRow&) const = default;
};

struct XmlRows {
    std::vector<XmlNodeRow> rows; // empty when refused
    QString error;                // why the document was refused, in Spanish; empty when read
    bool tooManyNodes = false;    // refused for having more elements than the bound
    bool ok() const { return error.isEmpty(); }
};

// The rows of a document held in `bytes`. A malformed document, one nested deeper, larger, expanding to more
// text or with more elements than the limits, gives no rows and the reason (with its line where the parser
// gives one).
XmlRows readXmlNodes(const QByteArray& bytes, const XmlLimits& limits = {});

// An upper bound of the characters the document expands to: its size plus, for every reference to an entity
// other than the five predefined ones, the length of that entity's text when it is a plain text declared in
// the document, else the most any single entity may expand to (`perEntity`, the parser's own bound).
qint64 xmlExpandedSize(const QByteArray& bytes, qint64 perEntity);

// The layout of the local table `xml`: dato1 C10 (left blank), dato2 C100, dato3 C100.
inline constexpr int kXmlTextWidth = 100;
inline constexpr qint64 kXmlRecordBytes = 1 + 10 + 2 * kXmlTextWidth;

// The message for an import whose files give more rows than `rows`, naming the table's size.
QString xmlImportTooLarge(qint64 rows);

} // namespace tandoril::services
