// Every shipped report template over a row whose texts fill their fields: each text a row prints shows
// whole on paper (it fits its column in its font, or it wraps), read back from the PDF with pdftotext.
#include "data/worktables.h"
#include "platform/report/layout.h"
#include "platform/report/renderer.h"
#include "platform/report/reporttest.h"

#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

using namespace tandoril;
using namespace tandoril::report;

namespace {

struct Print {
    const char* templateName;
    const char* table; // the layout of the table the windows print through it
};

const Print kPrints[] = {
    {"kvtune", "zep_cc"},     {"gfcaj", "tmplma"},   {"kvtcom", "tmplc"},      {"kvtvta", "tmplv"},
    {"kvtclacu", "zep_plan"}, {"gngus", "tmpccs"},   {"gngud", "tmpccd"},      {"gnsc1", "tmpacla"},
    {"kvtsun", "tmpacla"},    {"kvtgyp", "tmpepg"},  {"kvtcxp", "tmpag"},      {"kvtfc", "tmpfc"},
    {"kvtdet", "tmpecar"},    {"icado", "tmpadp"},   {"kvtctacte", "tmpctac"}, {"kvtpcd", "tmpctad"},
    {"kvtro", "tmpccs"},      {"kvgnr1d", "tmpccd"}, {"kvtbco", "tmpsbco"},    {"kvticg", "zep_icg"},
    {"kvtepg", "zep_epg"},    {"kvtrom", "tmpccs"},  {"kvgnr2d", "tmpccd"},
};

// A text as long as the field, of the words names are made of, ending in a word of its own.
QString fullText(int width, const QString& last) {
    static const QStringList words = {"COMPRA",    "DE",       "MERCADERIAS", "NACIONALES", "SERVICIOS",
                                      "PRESTADOS", "TERCEROS", "IMPORTADAS",  "DIVERSAS",   "GENERALES"};
    QString text;
    for (int i = 0;; ++i) {
        const QString& word = words[i % words.size()];
        if (text.size() + word.size() + 1 + last.size() > width)
            break;
        text += word + u' ';
    }
    return text + last;
}

// The fields of "data" that the bands printed once a row show.
QSet<QString> rowFields(const ReportTemplate& report) {
    QSet<QString> fields;
    const auto add = [&fields](const std::optional<Band>& band) {
        if (!band)
            return;
        for (const Item& item : band->items)
            for (const Segment& segment : item.segments)
                if (segment.kind == Segment::Kind::Field && segment.dataSet == DataSetId::Data)
                    fields << segment.text.toLower();
    };
    add(report.detail);
    for (const Group& group : report.groups) {
        add(group.header);
        add(group.footer);
    }
    return fields;
}

// A template as the installation ships it.
TemplateResult shippedTemplate(const char* name) {
    return loadTemplate(qEnvironmentVariable("TANDORIL_SOURCE_DIR") + QStringLiteral("/install/reportes/") +
                        QString::fromLatin1(name) + QStringLiteral(".fr3"));
}

// The text of a PDF as pdftotext reads it.
QString pdfText(const QString& pdf) {
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    pdftotext.waitForFinished();
    return QString::fromUtf8(pdftotext.readAllStandardOutput());
}

} // namespace

TEST(TemplatesFit, EveryTextOfARowPrintsWhole) {
    tandoril::testing::guiApp();
    QTemporaryDir dir;
    for (const Print& print : kPrints) {
        SCOPED_TRACE(print.templateName);
        const TemplateResult loaded = shippedTemplate(print.templateName);
        ASSERT_TRUE(loaded.ok()) << loaded.error.toStdString();
        const data::LocalTable* table = data::localTable(QString::fromLatin1(print.table));
        ASSERT_NE(table, nullptr) << print.table;
        const QSet<QString> shown = rowFields(*loaded.report);

        DataSet data;
        data.name = QStringLiteral("data");
        std::vector<Value> row;
        QStringList expected;
        for (const xbase::FieldSpec& field : table->fields) {
            const int i = static_cast<int>(data.fields.size());
            switch (field.type) {
            case xbase::FieldType::Character: {
                data.fields.push_back({field.name, FieldKind::Text, field.width, 0});
                const QString last = QStringLiteral("FIN%1").arg(i);
                if (field.width >= last.size() + 7 && shown.contains(field.name.toLower())) {
                    row.push_back(fullText(field.width, last));
                    expected << last;
                } else {
                    row.push_back(QString(field.width, u'X').left(std::min(field.width, 4)));
                }
                break;
            }
            case xbase::FieldType::Numeric:
                data.fields.push_back({field.name, FieldKind::Number, field.width, field.decimals});
                row.push_back(text::Decimal(1234));
                break;
            case xbase::FieldType::Date:
                data.fields.push_back({field.name, FieldKind::Date, 8, 0});
                row.push_back(QDate(2024, 6, 30));
                break;
            default:
                data.fields.push_back({field.name, FieldKind::Logical, 1, 0});
                row.push_back(true);
                break;
            }
        }
        data.rows = {row, row};
        const Document document = layoutReport(*loaded.report, {data, report::testing::varSet()});
        const QString pdf = dir.filePath(QString::fromLatin1(print.templateName) + QStringLiteral(".pdf"));
        ASSERT_TRUE(writePdf(document, pdf));
        const QString printed = pdfText(pdf);
        for (const QString& last : expected)
            EXPECT_TRUE(printed.contains(QRegularExpression(QStringLiteral("\\b%1\\b").arg(last))))
                << print.templateName << ": the text ending in " << last.toStdString() << " is cut\n"
                << printed.toStdString();
    }
}

// The header lines at the widths REPORTE gives them (a company name of 60 characters, address lines of
// 30), printed by every template in its page header: each shows whole on paper beside the working year,
// read back from the PDF.
TEST(TemplatesFit, HeaderLinesPrintWhole) {
    tandoril::testing::guiApp();
    QTemporaryDir dir;
    struct Line {
        const char* field;
        int width;
    };
    const Line lines[] = {{"var30", 60}, {"var31", 30}, {"var32", 30}, {"var33", 30}};
    DataSet var = report::testing::varSet();
    for (const Line& line : lines) {
        const auto at = std::find_if(var.fields.begin(), var.fields.end(),
                                     [&](const auto& f) { return f.name == QLatin1String(line.field); });
        ASSERT_NE(at, var.fields.end());
        // Capitals as company names are written, the widest letters of them among them.
        const QString last = QStringLiteral("FIN%1").arg(line.field);
        QString text;
        for (const QString& word :
             {QStringLiteral("CORPORACION"), QStringLiteral("MANUFACTURERA"), QStringLiteral("WAMAN"),
              QStringLiteral("DEL"), QStringLiteral("MOQUEGUA")}) {
            if (text.size() + word.size() + 1 + last.size() > line.width)
                break;
            text += word + u' ';
        }
        while (text.size() + last.size() < line.width)
            text += u'M';
        var.rows[0][static_cast<std::size_t>(at - var.fields.begin())] = text + last;
    }
    for (const Print& print : kPrints) {
        SCOPED_TRACE(print.templateName);
        const TemplateResult loaded = shippedTemplate(print.templateName);
        ASSERT_TRUE(loaded.ok()) << loaded.error.toStdString();
        DataSet data;
        data.name = QStringLiteral("data");
        const Document document = layoutReport(*loaded.report, {data, var});
        const QString pdf = dir.filePath(QString::fromLatin1(print.templateName) + QStringLiteral(".pdf"));
        ASSERT_TRUE(writePdf(document, pdf));
        const QString printed = pdfText(pdf);
        EXPECT_TRUE(printed.contains(QStringLiteral("Ejercicio 2024")) || !loaded.report->pageHeader)
            << print.templateName << ": the year is cut\n"
            << printed.toStdString();
        for (const Line& line : lines) {
            const QString last = QStringLiteral("FIN%1").arg(line.field);
            EXPECT_TRUE(printed.contains(QRegularExpression(QStringLiteral("%1\\b").arg(last))))
                << print.templateName << ": the header line " << line.field << " is cut\n"
                << printed.toStdString();
        }
    }
}
