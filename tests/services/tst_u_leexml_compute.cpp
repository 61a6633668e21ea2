// XML documents walked into one row per element, and hostile documents refused whole.

#include "services/u_leexml_compute.h"

#include "support/printers.h"

#include <gtest/gtest.h>

using namespace tandoril::services;

namespace {

// A failed read is reported here with its own message; the caller's comparison then shows the
// missing rows as well.
QStringList rowsOf(const QByteArray& document) {
    const XmlRows read = readXmlNodes(document);
    EXPECT_TRUE(read.ok()) << qPrintable(read.error);
    QStringList rows;
    for (const XmlNodeRow& row : read.rows)
        rows << row.name + QLatin1Char('|') + row.text;
    return rows;
}

} // namespace

// An element's text includes that of its descendants, with the blanks around it removed: the root
// of 1 and 2 reads 12. An element without text still gives a row, and an external entity adds
// nothing to the text.
TEST(ReadXmlNodes, GivesOneRowPerElementInDocumentOrder) {
    // Longer than the 100 characters a row keeps. The cut applies to each row separately, so
    // parent and child both end with the first 100.
    const QString longText(150, QLatin1Char('x'));
    const struct {
        const char* name;
        QByteArray document;
        QStringList rows;
    } cases[] = {
        {"a root with two children", "<root><a>1</a><b>2</b></root>", {"root|12", "a|1", "b|2"}},
        {"declaration, blanks and prefixes",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<cbc:Invoice xmlns:cbc=\"urn:x\">\n  <cbc:ID> F001-1 "
         "</cbc:ID>\n  <cbc:Note/>\n</cbc:Invoice>\n",
         {"cbc:Invoice|F001-1", "cbc:ID|F001-1", "cbc:Note|"}},
        {"a text cut at 100 characters",
         "<r><t>" + longText.toLatin1() + "</t></r>",
         {"r|" + longText.left(100), "t|" + longText.left(100)}},
        {"Ñ in UTF-8", "<r><n>PEÑA</n></r>", {"r|PEÑA", "n|PEÑA"}},
        {"Ñ in Windows-1252",
         "<?xml version=\"1.0\" encoding=\"windows-1252\"?><n>PE\xd1"
         "A</n>",
         {"n|PEÑA"}},
        {"character references and CDATA", "<r>&amp;&#209;<![CDATA[<x>]]></r>", {"r|&Ñ<x>"}},
        {"an internal entity", "<!DOCTYPE r [<!ENTITY e \"valor\">]><r>&e;</r>", {"r|valor"}},
        {"an external entity, never fetched",
         "<!DOCTYPE r [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><r>&e;</r>",
         {"r|"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(rowsOf(c.document), c.rows);
    }
}

TEST(ReadXmlNodes, RefusesMalformedAndHostileDocuments) {
    QByteArray laughs = "<!DOCTYPE r [<!ENTITY a \"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\">";
    // Nine levels, b to j, each with ten references to the level before: &j; stands for 10 to the
    // 9th copies of the text of a, from a document of well under a kilobyte per level.
    for (char level = 'b'; level <= 'j'; ++level) {
        laughs += QByteArray("<!ENTITY ") + level + " \"";
        for (int i = 0; i < 10; ++i)
            laughs += QByteArray("&") + static_cast<char>(level - 1) + ";";
        laughs += "\">";
    }
    laughs += "]><r>&j;</r>";
    const struct {
        const char* name;
        QByteArray document;
        const char* reason;
    } cases[] = {
        {"empty", QByteArray(), "no es válido"},
        {"not closed", "<r><a>1</a>", "no es válido"},
        {"crossed tags", "<r><a></r></a>", "no es válido"},
        {"two roots", "<a/><b/>", "no es válido"},
        {"an undeclared entity", "<r>&nada;</r>", "no es válido"},
        {"entities expanding without end", laughs, "no es válido"},
        {"nested too deep", QByteArray("<a>").repeated(300) + QByteArray("</a>").repeated(300), "niveles"},
        {"text only", "just text", "no es válido"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const XmlRows read = readXmlNodes(c.document);
        EXPECT_FALSE(read.ok());
        // In cases such as the unclosed tag some elements come before the error; their rows must
        // not be handed out with it.
        EXPECT_TRUE(read.rows.empty());
        // The literals are UTF-8, and fromUtf8 keeps the accented letters comparable with the
        // message.
        EXPECT_TRUE(read.error.contains(QString::fromUtf8(c.reason))) << qPrintable(read.error);
    }
    // The second limit given here is 5, and its refusal has wording of its own, "excede", apart
    // from the expansion messages tested below.
    EXPECT_TRUE(readXmlNodes("<r>1234</r>", {256, 5}).error.contains(QStringLiteral("excede")));
}

namespace {

// A document of `references` references to one internal entity of `length` characters.
QByteArray repeatedEntity(int length, int references) {
    // The expansion is length x references: 100 and 5 give 500 characters, 100 and 20 give 2000.
    return "<!DOCTYPE r [<!ENTITY e \"" + QByteArray(length, 'x') + "\">]><r>" +
           QByteArray("&e;").repeated(references) + "</r>";
}

// `count` empty elements inside a root.
QByteArray manyElements(qint64 count) {
    // The root is an element as well, so the document holds count + 1 and gives that many rows.
    return "<r>" + QByteArray("<a/>").repeated(count) + "</r>";
}

} // namespace

// Short references to long entities, and many elements, are bounded by what the document expands to: the
// bound set low, and the default one against the documents that exhausted memory.
TEST(ReadXmlNodes, BoundsWhatADocumentExpandsTo) {
    // Only these two limits are lowered; the others keep their defaults, so a refusal below comes
    // from the text or from the elements.
    XmlLimits low;
    low.text = 1000;
    low.nodes = 10;
    const struct {
        const char* name;
        QByteArray document;
        // Part of the expected message, which also tells the two bounds apart: "expande" for text
        // and "elementos" for nodes.
        const char* reason; // nullptr: read
    } cases[] = {
        {"five references to 100 characters", repeatedEntity(100, 5), nullptr},
        {"twenty references to 100 characters", repeatedEntity(100, 20), "se expande a más de 1000"},
        {"a parameter entity declaring an entity again and again",
         "<!DOCTYPE r [<!ENTITY % p \"<!ENTITY c '" + QByteArray(100, 'c') + "'>\">" +
             QByteArray("%p;").repeated(20) + "]><r/>",
         "se expande"},
        {"an entity declared through another, counted at the parser's bound",
         "<!DOCTYPE r [<!ENTITY e \"&#65;\">]><r>&e;</r>", "se expande"},
        {"ten elements", manyElements(9), nullptr},
        {"eleven elements", manyElements(10), "más de 10 elementos"},
        {"elements inside an entity", "<!DOCTYPE r [<!ENTITY e \"<a/><a/><a/>\">]><r>&e;&e;&e;&e;</r>",
         "más de 10 elementos"},
    };
    // With the root counted, manyElements(9) is ten elements and passes a bound of 10, and
    // manyElements(10) is one too many. Elements inside an entity count at each reference: 4 x 3
    // plus the root is 13.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The entity declared as &#65; has a reference in its own text, so its length is not read
        // off the declaration. One use is charged at the full bound, and that alone passes the
        // 1000 allowed.
        const XmlRows read = readXmlNodes(c.document, low);
        if (c.reason == nullptr) {
            EXPECT_TRUE(read.ok()) << qPrintable(read.error);
            continue;
        }
        EXPECT_FALSE(read.ok());
        EXPECT_TRUE(read.rows.empty());
        EXPECT_TRUE(read.error.contains(QString::fromUtf8(c.reason))) << qPrintable(read.error);
        // The flag has to agree with the message: set for too many elements, clear when the text
        // expands too far.
        EXPECT_EQ(read.tooManyNodes, read.error.contains(QStringLiteral("elementos")));
    }

    // The default bounds: 4,000 characters referenced 250,000 times (750 KB), and a document with one
    // element more than an import may hold, are refused before they take the memory they ask for.
    const XmlRows entities = readXmlNodes(repeatedEntity(4000, 250'000));
    EXPECT_TRUE(entities.error.contains(QStringLiteral("se expande"))) << qPrintable(entities.error);
    // The root makes this kXmlImportRows + 1 elements, the smallest count refused.
    const XmlRows elements = readXmlNodes(manyElements(kXmlImportRows));
    EXPECT_TRUE(elements.tooManyNodes) << qPrintable(elements.error);
    // One child fewer gives exactly kXmlImportRows rows, all of which are returned.
    EXPECT_EQ(readXmlNodes(manyElements(kXmlImportRows - 1)).rows.size(), size_t(kXmlImportRows));
}

// The size is worked out from declarations and references without expanding them. Two uses of the
// 3-character 'abc' add 6; of two declarations of one name the longer counts, 6 and not 1; a
// document without a DOCTYPE adds nothing.
TEST(XmlExpandedSize, CountsEveryReferenceToADeclaredEntity) {
    const struct {
        const char* name;
        QByteArray document;
        qint64 added; // to the document's size
    } cases[] = {
        {"no declaration", "<r>&amp;&lt;&#65;&e;</r>", 0},
        {"predefined and character references", "<!DOCTYPE r><r>&amp;&#65;&quot;</r>", 0},
        {"a plain entity", "<!DOCTYPE r [<!ENTITY e 'abc'>]><r>&e;&e;</r>", 6},
        {"an entity with references in its text", "<!DOCTYPE r [<!ENTITY e 'a&#65;'>]><r>&e;</r>", 4096},
        {"an outside entity", "<!DOCTYPE r [<!ENTITY e SYSTEM 'f'>]><r>&e;</r>", 4096},
        {"an undeclared entity", "<!DOCTYPE r><r>&nada;</r>", 4096},
        {"a name declared twice keeps the larger",
         "<!DOCTYPE r [<!ENTITY e 'a'><!ENTITY e 'abcdef'>]><r>&e;</r>", 6},
        {"a parameter entity", "<!DOCTYPE r [<!ENTITY % p 'abcd'> %p; %p;]><r/>", 8},
        {"an ampersand that starts no reference", "<!DOCTYPE r><r a='&amp; & ;'>x & y</r>", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // 4096 is what one reference costs when its length is not known from a plain declaration:
        // references inside the entity's text, an outside entity or an undeclared name.
        EXPECT_EQ(xmlExpandedSize(c.document, 4096), c.document.size() + c.added);
    }
    // The same document in UTF-16 counts its references the same way.
    const QString text = QStringLiteral("<!DOCTYPE r [<!ENTITY e 'abc'>]><r>&e;&e;</r>");
    // FF FE marks little-endian UTF-16, the order in which text.utf16() lies in memory on a
    // little-endian machine. size() counts 16-bit units, hence twice as many bytes.
    QByteArray utf16("\xFF\xFE");
    utf16 += QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    // Still 6 and not 12: the entity's length is counted in characters, while the document's own
    // part is its size in bytes.
    EXPECT_EQ(xmlExpandedSize(utf16, 4096), utf16.size() + 6);
    EXPECT_TRUE(readXmlNodes(utf16).ok());
}
