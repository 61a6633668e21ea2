#pragma once

// The concepts as the books keep them (zep_icg): a group digit followed by three characters, and the group
// word the mirror keeps beside the code.

#include "masters/maintenance_compute.h"

#include <QStringList>

namespace tandoril::masters {

// zep_icg: icg (the key) and nombre; an added row writes both, a change the name.
BookTable conceptBookTable();

// The eight group words, eight characters each, in the order of their digits 1 to 8.
const QStringList& conceptGroupWords();
// The word of a code's group digit ("Gastos  " for 8 and any other).
QString conceptGroupWord(const QString& code);
// The 1-based position of a word in the list; 1 for a word that is not there.
int conceptGroupIndex(const QString& word);

// The row the entry dialog gives: adding, the code (the digit of the chosen group followed by the three
// characters in upper case), the name and the group word; modifying, the name alone, so that a concept's
// code and group never change.
MasterRow conceptRow(int group, const QString& characters, const QString& name, bool adding);

} // namespace tandoril::masters
