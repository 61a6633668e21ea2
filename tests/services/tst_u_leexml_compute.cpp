// XML documents walked into one row per element, and hostile documents refused whole.

#include "services/u_leexml_compute.h"

#include "support/printers.h"

#include <gtest/gtest.h>

using namespace tandoril::services;

namespace {

QStringList rowsOf(const QByteArray& document) {
    const XmlRows read = readXmlNodes(document);
    EXPECT_TRUE(read.ok()) << qPrintable(read.error);
    QStringList rows;
    for (const XmlNodeRow& row : read.rows)
        rows << row.name + QLatin1Char('|') + row.text;
    return rows;
}

} // namespace

TEST(ReadXmlNodes, GivesOneRowPerElementInDocumentOrder) {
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
        EXPECT_TRUE(read.rows.empty());
        EXPECT_TRUE(read.error.contains(QString::fromUtf8(c.reason))) << qPrintable(read.error);
    }
    EXPECT_TRUE(readXmlNodes("<r>1234</r>", {256, 5}).error.contains(QStringLiteral("excede")));
}
