#pragma once

#include <QString>
#include <functional>
#include <optional>

// The mirror loaders: each copies one book table into its mirror in the work folder (RUTA) in one pass. It
// runs its query through CSQL (the rows stay in ODBF, at their end), empties the mirror, makes the tags of
// the mirror's compound index file (the file of the mirror's name) and appends one row per record, in the
// query's order: text cut to the field's width, NULL as the field's empty value. The mirror ends closed and
// the table current before stays current.
//
// A mirror that another window holds open is not closed under it: the loader refills it in place (its rows
// flagged deleted, the new ones appended, the tags rebuilt) and the window sees the new rows at once.
//
// Each answers true when the mirror holds the rows of the query. A failed query has shown the database's
// words; the mirror is then left empty, with its tags, and the answer is false. A mirror that cannot be
// opened or written is shown in a message and gives false.
namespace tandoril::data {

bool LLENAXTD();   // zep_td, alias td, tag td1 on td
bool LLENAXCC();   // zep_cc, alias cc, tag cc1 on codigo
bool LLENAXPLAN(); // zep_plan, alias plan, tags plan1 on cuenta and plan2 on bd; total = movement of months
                   // 01-12
bool LLENAXICG();  // zep_icg, alias icg, tag icg1 on icg; ticg = the concept group by the code's first
                   // character
bool LLENAXEPG();  // zep_epg, alias epg, tag epg on cuenta
bool LLENAXECPN(); // zep_ecpn, alias ecpn, tag ecpn1 on codigo
bool LLENAXPRE1(); // zep_pre1, alias pre1, tag pre1 on codigo
bool LLENAXPRE();  // zep_pre, alias pre, tag pre11 on ccosto+codigo
bool LLENAXPC();   // zep_pc, alias pc, tags pc1 on rut and pc2 on upper(rs)
bool LLENAXPC2();  // the same with tele2
bool LLENAXFB();   // zep_fb, alias fb, tags fb11 on cuenta and fb12 on tc+cuenta
bool LLENAXFB2();  // zep_fb2, alias fb2, tags fb21 and fb22
bool LLENAXATC();  // zep_atc, alias atc, tag atc1 on atipo
bool LLENAXTC();   // zep_tc, alias tc, tag fecha on fecha: the rates of the days

// zep_plan3: the posting accounts with movement in months 00 to 13, for the currency "S" (local) or any
// other (dollars): the opening month, the working month W_MMES and the months before it (CALCULO or
// CALCULOD, which also leave A_DEBE and A_HABER of the last account).
bool LLENAXPLAN3(const QString& currency);

// How stored values of the company list become usable: the password unprotected (nullopt when it cannot
// be) and the folder of a file company made absolute. The start-up layer, which owns both, provides them;
// without them the values are taken as stored.
struct CompanyListAccess {
    std::function<std::optional<QString>(const QString& stored)> clave;
    std::function<QString(const QString& stored)> folder;
};

// zep_plan5: the posting accounts with movement, on the receivable or payable side, of the previous-period
// company CRUTAP2 of the company list (alias emp). A password gives a SQL Server company on `servidor`; no
// password, a file company in the folder `servidor`. The connection becomes OCON2 and OCOMANDO2 and the
// query runs through CSQL2. False when the company is not in the list ("No esta la empresa"), has a password
// but no server, or cannot be opened (the mirror then stays empty).
bool LLENAXPLAN5(const CompanyListAccess& access = {});

} // namespace tandoril::data
