/*
 * Lists the posted lines whose unit is blank, copies them into a local table and writes a chosen
 * unit back to one line. For the write, assignUnit runs the update from unitAssignment, then reads
 * the line again with lineUnitQuery and compares. unitToWrite shapes the code both for the update
 * and for that comparison, so the two must keep using it. Blanks are a real value here: ten of
 * them mean that the line has no unit.
 */
#include "masters/p_mcc_compute.h"

#include "platform/xbase/workarea.h"

namespace tandoril::masters {

namespace {

QString rightTrimmed(const QString& text) {
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1) == u' ')
        --end;
    return text.left(end);
}

QString textAt(const sql::RecordSet& rows, qsizetype row, const char* column) {
    return rows.value(row, rows.columnIndex(QLatin1String(column))).textOr(QString());
}

} // namespace

sql::Statement unassignedLinesQuery() {
    // An account missing from zep_plan leaves cru null, and null<>' ' is not true, so such lines
    // drop out despite the left join. A missing partner only leaves rs null.
    return {QStringLiteral(
                "SELECT zep_vou.mtv,zep_vou.vou,zep_vou.t,zep_vou.cuenta,zep_vou.moneda,zep_vou.debe,"
                "zep_vou.haber,zep_vou.cc,zep_vou.fecha,zep_vou.glosa,zep_vou.doc,zep_vou.numero,zep_vou.rut,"
                "pc0.rs,plan0.nombre,plan0.icg FROM (zep_vou left join zep_pc as pc0 on zep_vou.rut=pc0.rut) "
                "left join zep_plan as plan0 on zep_vou.cuenta=plan0.cuenta "
                "WHERE plan0.cru<>? and zep_vou.cc=? ORDER BY zep_vou.cuenta,zep_vou.t,zep_vou.vou"),
            {QStringLiteral(" "), QString(kUnitWidth, u' ')}};
}

void writeUnassignedLines(xbase::WorkArea& table, const sql::RecordSet& lines) {
    table.zap();
    // Copying starts at the record set's cursor, and a negative cursor counts as row 0.
    for (qsizetype row = std::max<qsizetype>(lines.cursor(), 0); row < lines.rowCount(); ++row) {
        // A refused append ends the copy, and the rows already written stay.
        if (!table.tryAppend())
            break;
        for (const char* field :
             {"mtv", "t", "cuenta", "moneda", "cc", "glosa", "doc", "numero", "rut", "rs", "nombre", "icg"})
            table.setText(field, textAt(lines, row, field));
        for (const char* field : {"vou", "debe", "haber"})
            table.setNumber(field, lines.value(row, lines.columnIndex(QLatin1String(field))).toDecimal());
        table.setDate("fecha", lines.value(row, lines.columnIndex(u"fecha")).toDate());
    }
    table.goTop();
}

QString lineDocument(const QString& doc, const QString& numero) {
    return doc.left(20) + u' ' + numero;
}

text::Decimal lineAmount(const text::Decimal& debe, const text::Decimal& haber) {
    return (debe - haber).abs();
}

QString lineVoucher(const QString& origin, long long number) {
    // Origin "T" and number 42 give "T/   42"; a number of more than five digits is kept whole.
    return origin + u'/' + QString::number(number).rightJustified(5, u' ');
}

QString unitToWrite(const QString& code) {
    const QString trimmed = code.trimmed();
    // "01" gives ten blanks, while "0101" becomes "0101" and six blanks.
    if (trimmed.size() < 3)
        return QString(kUnitWidth, u' ');
    return trimmed.left(kUnitWidth).leftJustified(kUnitWidth, u' ');
}

std::optional<sql::Statement> unitAssignment(const QString& mtv, const QString& unit) {
    const QString key = rightTrimmed(mtv);
    // Only trailing blanks leave the key; leading ones remain part of it, and the full trim serves
    // just this test.
    if (key.trimmed().isEmpty())
        return std::nullopt;
    const QString written = unitToWrite(unit);
    // Clearing a unit skips the EXISTS test, because blanks are not looked up as a unit in zep_cc.
    if (written.trimmed().isEmpty())
        return sql::Statement{QStringLiteral("UPDATE zep_vou SET cc=? WHERE mtv=?"), {written, key}};
    return sql::Statement{QStringLiteral("UPDATE zep_vou SET cc=? WHERE mtv=? AND EXISTS "
                                         "(SELECT codigo FROM zep_cc WHERE codigo=?)"),
                          {written, key, written.trimmed()}};
}

sql::Statement lineUnitQuery(const QString& mtv) {
    return {QStringLiteral("SELECT cc FROM zep_vou WHERE mtv=?"), {rightTrimmed(mtv)}};
}

UnitAssignmentResult assignUnit(const sql::Query& query, const QString& mtv, const QString& unit) {
    const std::optional<sql::Statement> update = unitAssignment(mtv, unit);
    if (!update)
        return {false,
                QStringLiteral("La línea no tiene clave: no se le puede asignar una unidad de negocio.")};
    if (query(*update) == nullptr)
        return {};
    // An update that matches no row is not an error in SQL, so only this second read tells a
    // vanished line or a refused unit from a success.
    const sql::RecordSet* line = query(lineUnitQuery(mtv));
    if (line == nullptr)
        return {};
    if (line->Eof())
        return {false, QStringLiteral("La línea %1 ya no está en la base de datos: otra estación la borró. "
                                      "Cierre la ventana y vuelva a abrirla.")
                           .arg(rightTrimmed(mtv))};
    const QString written = unitToWrite(unit);
    // Both sides are trimmed, so the padding to ten characters cannot make equal units differ.
    if (line->Fields(u"cc").textOr(QString()).trimmed() != written.trimmed())
        return {false, QStringLiteral("La unidad de negocio %1 no existe.").arg(written.trimmed())};
    return {true, {}};
}

} // namespace tandoril::masters
