#pragma once

// The account classification: the posting accounts with movement and the four codes the window sets on
// each (cru, ccdp, icg, epg).

#include "masters/maintenance_compute.h"

namespace tandoril::masters {

// zep_plan as this window writes it: the four codes of an account (cuenta is the key); no row is added.
BookTable classificationBookTable();

// The posting accounts (bd '3') with movement in months 00 to 12 in local currency; month 13 and the
// dollar columns do not count.
sql::Statement classifiedAccountsQuery();

// The grid's "Nivel": "B" for level 1, "S" for level 2, "R" for any other.
QString levelLetter(const QString& bd);

// The three choices of the business-unit radio group and the cru each stands for.
const QStringList& distributionChoices();
// The 1-based choice of a cru ("P" the second, "G" the third, anything else the first) and back.
int distributionChoice(const QString& cru);
QString distributionCode(int choice);

// Whether a typed projection code is one of "D", "H" or blank.
bool validProjection(const QString& ccdp);

// The row the dialog gives: the four codes.
MasterRow classificationRow(int choice, const QString& ccdp, const QString& icg, const QString& epg);

} // namespace tandoril::masters
