#pragma once

#include <QString>

class QWidget;

namespace tandoril {

// The company's general data as the "DatosEmpresa" dialog edits it.
struct CompanyData {
    QString name;         // NOMCIA, zep_var.var1
    QString year;         // NOMCIA4, var5
    QString line1;        // NOMCIA30 (60 characters), var30
    QString line2;        // NOMCIA31, var31
    QString line3;        // NOMCIA32, var32
    QString line4;        // NOMCIA33, var33
    QString currencyName; // CMONEDAD
    QString currencySign; // CMONEDAS
    QString taxCode;      // CCODTRIB
    QString taxName;      // CCODIMP
    QString picture;      // VARC24

    static CompanyData fromAppState();
    void toAppState() const;
};

// Stores the general data in the single zep_var row; true when the books took it.
bool ACTEMP(const CompanyData& data);

// The dialog "DatosEmpresa". "Grabar" stores the data in the books and in the application state;
// "Cancelar" leaves both as they were.
void U_EMP(QWidget* parent = nullptr);

// The company picture file: VARC24 followed by ".jpg" when it exists in the current folder, else
// "tandoril.png". The main window has no picture to show it in.
QString U_IMAGEN();

// The second search of the company list `emp`: switches soft seek on for the rest of the run and goes to
// the first row whose `des` begins with the typed text padded with blanks to 11 characters (past the last
// row when none does). True when a row was found.
bool SEEKPC(const QString& typed);

} // namespace tandoril
