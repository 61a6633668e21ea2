#pragma once

#include "appstate/cashflow.h"
#include "platform/sql/connection.h"
#include "platform/sql/recordset.h"
#include "platform/text/decimal.h"

#include <QDate>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <vector>

namespace tandoril {

using text::Decimal;

// A font as the windows ask for it: family, height as the user's settings store it (negative = character
// height in pixels) and weight.
struct FontSpec {
    QString family;
    int height = 0;
    bool bold = false;
};

// Where the day's rate WX_TC came from.
enum class DayRateSource {
    None,       // no rate was found: 1 is used
    Service,    // the exchange-rate service
    LocalTable, // the day's selling rate of the books' rate table
};

// The one record of shared state, from start-up to the end of the process. Fields keep the system's names.
// A text field without a value is a null QString (isNull()); a default of blanks is the blank string.
// Groups follow the record's sections: connection, folders, company, user, period, rates, report hand-over,
// windows, dashboard, services, options, pick-list results.
struct AppState {
    // Connection and record sets. SQL Server and file companies open OCON, and OCOMANDO is the command bound
    // to it (statements run on the connection itself, so both hold the same connection); a MySQL company
    // opens OCONEXION. The previous-period company has OCON2/OCOMANDO2 or OCONEXION2 the same way. Each
    // record-set slot holds the last record set of its users; a failed query leaves its slot empty.
    std::shared_ptr<sql::Connection> OCON, OCOMANDO, OCONEXION;
    std::shared_ptr<sql::Connection> OCON2, OCOMANDO2, OCONEXION2;
    sql::RecordSet ODBF, ODBF2, ODBF3, ODBF4;
    bool W_MYSQL = false;
    bool W_ACCESS2 = true;
    QString CRUTAP2 = " ";
    bool NMTV = false;
    // The book columns ("zep_tc.tv") whose values that are not numbers have been reported since the company
    // opened: each is reported once.
    QStringList damagedColumnsReported;

    // Folders
    QString RUTA;
    QString TMPRUTA;
    QString RUTATXT;

    // Company parameters (the zep_var row)
    QString NOMCIA;
    QString NOMCIA4;
    QString NOMCIA30 = " ";
    QString NOMCIA31, NOMCIA32, NOMCIA33;
    QString CMONEDAS, CMONEDAD;
    QString CCODTRIB, CCODIMP;
    QString VARC24;
    QString FLAGXMES;
    QString FLAGMES = "N";
    QString CTABOLC;
    QString VALIH, VALIVAC, VALIVAV;
    QString VARC1, VARC2, VARC3, VARC4, VARC5, VARC6, VARC7, VARC8, VARC9;
    QString VAUDC, VAPDC;
    QString WCTA18;
    QString WORIGEN1 = "  ";
    QString XRTRIB = "PRICO  ";
    QString WBUENO = "S";
    Decimal XPRENT = Decimal::fromString("2.0");
    QString CDIGITO11, CDIGITO13;

    // User, rights and display
    QString W_USER = "DEMO ";
    QString W_DATOS = QString(50, QLatin1Char('S'));
    QString XORIGEN = QString(6, QLatin1Char(' '));
    int WCOLOR1 = 8388608;
    int WCOLOR2 = 12765820;
    int WCOLOR3 = 0;
    int WCOLOR4 = 16119025;
    int WCOLOR5 = 8388608;
    int WCOLOR6 = 16119025;
    int WCOLOR7 = 16118984;
    int CVARL01 = -16;
    QString ZEP_MTV = " ";
    QString WMTV = " ";
    QString WWWMTV = " ";

    // Period
    int W_MES = 0;
    QString W_MMES;
    QString MES = " ";
    QDate W_FECHA1, W_FECHA2;
    QString T_A = " ";

    // Exchange rates. WX_TC is the day's selling rate of every conversion at the day's rate; WX_TC_SOURCE
    // says where it came from. NTC is the rate of the voucher being entered.
    Decimal WX_TC = 1;
    DayRateSource WX_TC_SOURCE = DayRateSource::None;
    Decimal NTC = 1;
    Decimal MTC1 = 1, MTC2 = 1;
    Decimal CTC = 1, CTV = 1;

    // The printer chosen in "Selección de Impresora" or used last; every print dialog opens on it (empty:
    // the system's default printer). When that choice was printing to a PDF file, the file, and the dialogs
    // open on it instead.
    QString printerName;
    QString printerPdfFile;

    // Report and chart hand-over
    QString CTEXTO = " ";
    QString CTEXTO2 = " ", CTEXTO3 = " ";
    int NMONEDA = 1;
    int NPERIODO = 1;
    int NNIVEL = 1;
    Decimal T_NETO1, T_NETO2, T_NETO3, T_NETO4, T_NETO5, T_NETO6, T_NETO7, T_NETO8, T_NETO9;
    Decimal T_IVA1, T_IVA2, T_TOTAL;
    QString T_TEXTO = QString(20, QLatin1Char(' '));
    Decimal M_SALDO;
    Decimal A_DEBE, A_HABER;
    QString WNOM = "a";
    bool W_CAMBIO = false;
    QString CTO;
    // What the cash-flow fill leaves for the dashboard, its drill-downs and the next print: the six periods,
    // their first days as text, the row list (codes, names, concepts and amounts) and the chart kind.
    CashFlowPeriods T_FECHA{};
    QStringList T_SEM;
    std::vector<CashFlowRow> T_S1;
    CashFlowTableFill flowTableFill; // what tmpfc holds now
    int WTIPS = 1;
    int WTIPGRA = 2;
    QStringList VTIPY;          // chart point labels
    QList<QList<double>> WDATS; // chart values, one list per series
    QPointer<QObject> OGRAPH;   // the chart of the current report window

    // Windows and fonts
    QPointer<QObject> OWND0;   // the main window
    QPointer<QObject> ODESCTA; // a control that the document-type pick of HELPTD3 redraws, when set
    QString WTIT = "";
    int NSTYLE2 = 12582912 + 131072 + 65536;
    FontSpec OFONTL{"Calibri", -16, false};
    FontSpec OFONTT{"Calibri", -24, false};
    FontSpec OFONTSMALL;

    // Dashboard settings
    QString XPGRAF = "SSNNN122111";
    QString XTITLEY = "TITULO  ";

    // Small utilities' hand-over: the record count of CONTADORX, the series and number split by GUION, the
    // balance-sheet format lines of LLENABG and the amount in words of CONVNUM.
    int WAA = 0;
    QString W_SERIE, W_NUMERO;
    QStringList X_FB;
    QString NUMPAL2;

    // Services and version
    QString WWEB;
    QString WWEB2;
    QString WVERSION = "22.12.22.12";

    // Options read by single windows
    QString WZEP = " ";
    QString WKALVA = " ";
    bool WSQL2014 = false;
    bool V1617 = false;
    int XXLARGO = 2;
    QString CRUTA = " ";

    // Pick-list result slots
    QString W_PLAN, P_TEXTO;
    QString W_PLAN1, P_TEXTO1, W_PLAN2, P_TEXTO2;
    QString W_SD;
    bool PWCC = false, PWCC1 = false, PWCC2 = false, PWCC3 = false;
    QString W_CTA = " ";
    QString W_CC, W_CC1, W_CC2;
    QString P_CC;
    QString W_RUT, R_TEXTO;
    QString W_DOC;
    QString W_ICG, W_EPG;
    QString W_PRE, W_FE, W_VEND, W_ZONA, W_TD;
    QString CRTDOC = "  ", WRTDOC = "  ", WRTDOC4 = "  ";
    QString P_FB, W_FB;
    QString X_CODIGO;
    QString W_PLAN0, W_PLAN3, P_TEXTO3, W_PLAN4, P_TEXTO4;
    QString W_PLAN11, W_PLAN12, W_PLAN13, W_PLAN14, W_PLAN15, W_PLAN16, W_PLAN17, W_PLAN18, W_PLAN19;
    QString W_CC3, W_CC4;
    QString R_TD;
    QString W_TO, P_TO;
    QString W_ORIGEN1, W_ORIGEN2, W_ORIGEN3, W_ORIGEN4, W_ORIGEN5;
    QString W_PRE1, W_PRE2, W_PRE3, W_PRE4, P_PRE;
    QString P_FE;
    QString W_MPAGO;
    QString W_ATIPO, W_GLOSA;
    QString CAACODIGO, CAADESCRI;
    QString W_BCOCTA;
    QDate WFECHAD, WFECHAV;

    // The search of the open pick list: the typed prefix, the typed code without surrounding blanks and
    // its length.
    QString CADENA;
    QString WWCTA;
    int WLARGO = 0;

    // The start-up defaults that depend on the day and on the command line.
    void setStartDefaults(const QDate& today, const QString& firstArgument, const QString& secondArgument);

    // Drops the connections and the record sets. The program calls it before its application object ends:
    // the state itself lives until the process ends, after the database drivers are gone.
    void releaseConnections();
};

// The application's single instance.
AppState& appState();

} // namespace tandoril
