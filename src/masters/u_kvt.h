#pragma once

// The dashboard's settings dialogs of the "&Utilitarios" menu: "&Configuracion" (U_KVT, the option text
// XPGRAF and the monthly chart's title XTITLEY) and "&Periodo Anterior" (U_KVT1, the previous year's twelve
// monthly amounts). Both are modal and save into the settings rows of zep_af when "Grabar" is pressed; the
// dashboard takes the new values the next time it opens.

#include "masters/u_kvt_compute.h"

class QWidget;

namespace tandoril::masters {

// The options dialog "DATOSKVT". True when saved: XPGRAF and XTITLEY then hold the new values (also when
// the books refused the update, which the query executor has shown).
bool U_KVT(QWidget* parent = nullptr);

// The previous-period dialog "DATOSKVT1". True when saved.
bool U_KVT1(QWidget* parent = nullptr);

} // namespace tandoril::masters
