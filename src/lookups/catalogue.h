#pragma once

#include "lookups/engine.h"

namespace tandoril::lookups {

// The lookup families over the local mirrors, by validation name ("HELPCC", "HELPTD" ...); null for a name
// the catalogue does not hold.
const Family* catalogueFamily(QStringView name);

// The validations. Each answers true to accept the field and false to keep the focus in it.
bool HELPCC(const QString& code, LookupLabel* label = nullptr, LookupField* field = nullptr);
bool HELP0CCS(const QString& code, const QString& slot);
bool HELPCCS(const QString& code, const QString& slot);
bool HELPCC2(const QString& code, LookupLabel* label = nullptr, LookupField* field = nullptr);
bool HELPTD(const QString& code, LookupLabel* label = nullptr);
bool HELPTD2(const QString& code);
bool HELPTD3(const QString& code);
bool HELPTD4(const QString& code);
bool HELPICG(const QString& code, LookupLabel* label = nullptr);
bool HELPEPG(const QString& code, LookupLabel* label = nullptr);
bool HELPPLAN2(const QString& code, const QString& slot);
bool HELPPLAN3(const QString& code, const QString& kind);
bool HELPTO(const QString& code, LookupLabel* label);
bool HELPTO2(const QString& code, const QString& slot);
bool HELPPRE1(const QString& code, LookupLabel* label = nullptr);
bool HELPPRE(const QString& code, LookupLabel* label = nullptr);
bool HELPPRES(const QString& code, const QString& slot);
bool HELPPREX(const QString& code);
bool HELPFE(const QString& code, LookupLabel* label = nullptr);
bool HELPECPN(const QString& code, LookupLabel* label);
bool HELPVEND(const QString& code);
bool HELPZONA(const QString& code);
bool HELPPAGO(const QString& code);
bool HELPFB(const QString& code, LookupLabel* label, const QString& format);
// The entry kind of a standard entry; the label shows the description (W_GLOSA) of its first line.
bool HELPATIPO(const QString& code, LookupLabel* label = nullptr);
bool HELPAF(const QString& code, LookupLabel* label = nullptr, LookupField* field = nullptr);

// The entry routine of the lookups: does nothing.
void AYUDAS();

} // namespace tandoril::lookups
