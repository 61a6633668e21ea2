// The report template reader on any bytes as a template file, and the layout of every template it accepts
// over a small data set: two accounts of voucher lines and the header row. A damaged template must be
// refused with a message; an accepted one must lay out within bounds.
#include "fuzzinput.h"

#include "platform/report/layout.h"
#include "platform/report/templateparser.h"

#include <QGuiApplication>
#include <memory>

using namespace tandoril;
using report::FieldKind;
using text::Decimal;

namespace {

report::DataSets smallBook() {
    report::DataSets sets;
    sets.var.name = QStringLiteral("var");
    for (const char* name : {"var5", "var30", "varmes", "titulo1"})
        sets.var.fields.push_back({QString::fromLatin1(name), FieldKind::Text, 60, 0});
    sets.var.rows.push_back({QStringLiteral("2024"), QStringLiteral("COMERCIAL ANDINA S.A.C."),
                             QStringLiteral(" AL MES DE MARZO"), QStringLiteral("MOVIMIENTOS POR CUENTA")});
    report::DataSet& data = sets.data;
    data.name = QStringLiteral("data");
    data.fields = {{QStringLiteral("cuenta"), FieldKind::Text, 10, 0},
                   {QStringLiteral("fecha"), FieldKind::Date, 8, 0},
                   {QStringLiteral("glosa"), FieldKind::Text, 60, 0},
                   {QStringLiteral("debe"), FieldKind::Number, 17, 2},
                   {QStringLiteral("tc"), FieldKind::Number, 12, 7},
                   {QStringLiteral("pasa"), FieldKind::Logical, 1, 0}};
    for (int line = 1; line <= 12; ++line)
        data.rows.push_back({QStringLiteral("1041%1    ").arg(line <= 6 ? 1 : 2, 2, 10, QLatin1Char('0')),
                             line % 5 == 0 ? QDate() : QDate(2024, 3, line),
                             QStringLiteral("Pago %1").arg(line),
                             Decimal(line * 1000) - Decimal::fromString(QStringLiteral("0.005")),
                             Decimal::fromString(QStringLiteral("3.7451234")), line % 2 == 0});
    return sets;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static std::unique_ptr<QGuiApplication> application = std::make_unique<QGuiApplication>(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const report::DataSets book = smallBook();
    const report::TemplateResult result =
        report::parseTemplate(fuzz::bytesOf(data, size), QStringLiteral("f.fr3"));
    if (!result.ok()) {
        if (result.error.isEmpty())
            __builtin_trap(); // a refused template is always explained
        return 0;
    }
    const report::Document document = report::layoutReport(*result.report, book);
    for (int page = 0; page < document.pageCount(); ++page)
        (void)document.pageText(page);
    return 0;
}
