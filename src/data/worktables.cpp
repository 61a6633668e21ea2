/*
 * Keeps the layouts of the local tables as one text, parses it on first use, and makes the tables
 * of the work folder from it. `parseDefinitions` goes through the text by lines; `parseFields`,
 * `expandRun` and `parseType` turn a line into field specifications, which `localTables` holds and
 * `localTable` searches by name. `CREATMP` prepares the folder, then creates the tables in the
 * order of the text, sparing the kept ones that `keepTable` finds fit for use. Trouble with the
 * folder or a table gives a message and false, whereas a mistake in the text ends the program.
 */
#include "data/worktables.h"

#include "platform/gui/msgbox.h"
#include "platform/xbase/workspace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <algorithm>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace tandoril::data {
namespace {

using xbase::FieldSpec;
using xbase::FieldType;

// The tables of the work folder in creation order. A line that starts in the first column names a table;
// its fields follow, separated by commas, and go on in the indented lines below. A field is "name C<width>",
// "name N<width>[.<decimals>]" or "name D"; "stem01..stem12 N17.2" stands for every field of that stem with
// the numbers in between, written with as many digits as the first.
constexpr const char* kDefinitions = R"(
tmppago    mtv C13, vou N5, fechav D, glosa C60, serie C20, numero C40, debe N17.2, saldo N17.2,
           haber N17.2, monto N17.2, mesc C2, t C2, mesv C2, doc C2, fecha D, fechad D, dias N2, rut C15,
           rs C60, moneda C1, tipo C1, ecar C1, cuenta C10, nombre C30, giro C10, fe C4, mpago C3, icg C4
tmpcob     mtv C13, vou N5, fechav D, glosa C60, serie C20, numero C40, debe N17.2, saldo N17.2,
           haber N17.2, monto N17.2, mesc C2, t C2, mesv C2, doc C2, fecha D, fechad D, dias N2, rut C15,
           rs C60, moneda C1, tipo C1, ecar C1, cuenta C10, nombre C30, giro C10, fe C4, cc C10, mpago C3,
           icg C4
tmpsbco    empresa C20, montos N17.2, monto N17.2, montod N17.2, cuenta C10, nombre C30, origen C2,
           moneda C1, bctacte C20, bancoef C2, bancomo C1, numero C20, sd C1, dato01..dato19 N6.1
tmpchg     vou N5, fechav D, glosa C60, serie C20, numero C40, rserie C20, rnumero C40, debe N17.2,
           saldo N17.2, haber N17.2, rmonto N17.2, mesc C2, t C2, mesv C2, doc C2, rdoc C2, fechad D,
           fecha D, rut C15, rs C60, moneda C1, tipo C1, ecar C1, nombre C40
tmpcxp     vou N5, fechav D, glosa C60, serie C20, numero C40, rserie C20, rnumero C40, debe N17.2,
           saldo N17.2, haber N17.2, rmonto N17.2, mesc C2, t C2, mesv C2, doc C2, rdoc C2, fechad D,
           fecha D, rut C15, rs C60, moneda C1, tipo C1, ecar C1, nombre C40
tmpper     fecha D, t C2, vou N5, doc C2, serie C20, numero C40, monto N17.2, saldo N17.2, rserie C20,
           rnumero C40, rmonto N17.2, rut C15, rs C60
tmpccd     vou N5, saldo N17.2, cuenta C10, fecha D, fechad D, glosa C60, debe N17.2, haber N17.2,
           tc N12.7, t C2, moneda C1, rs C60, doc C2, serie C20, numero C40, mesv C2, codigo C15,
           nombre C60, cc C10
tmpcc      pg C2, item C10, nomi C30, monto N17.2, monto2 N17.2, monto3 N17.2, monto01..monto12 N17.2,
           montoTT N17.2
tmpccs     pg C2, item C10, nomi C30, monto N17.2, monto2 N17.2, monto3 N17.2, monto01..monto12 N17.2,
           montoTT N17.2
tmpctad    empresa C20, doc C2, ndoc C20, fechav D, glosa C60, debe N17.2, saldo N17.2, haber N17.2,
           fechad D, mesv C2, vou N5, tc N10.5, rut C15, rs C60, cuenta C10, nombre C30, t C2
tmpecta    mtv C13, vou N5, fechav D, glosa C60, serie C20, numero C40, debe N17.2, saldo N17.2,
           haber N17.2, mesc C2, t C2, mesv C2, doc C2, fecha D, rut C15, rs C60, di C40, tc N10.5,
           moneda C1, tipo C1, ecar C1, cuenta C10, vend C4, zona C4, vend1 C20, zona1 C20
tmpecar    mtv C13, vou N5, fechav D, glosa C60, serie C20, numero C40, debe N17.2, saldo N17.2,
           haber N17.2, mesc C2, t C2, mesv C2, doc C2, fecha D, rut C15, rs C60, di C40, tc N10.5,
           moneda C1, tipo C1, ecar C1, cuenta C10, vend C4, zona C4, vend1 C20, zona1 C20
tmpfc      cuenta C10, nombre C30, icg C10, icgnom C30, fecha D, MONTO N17.2, p1..p6 N17.2
tmppre     tipo C1, cuenta C10, nombre C30, reala N17.2, real N17.2, prea N17.2, pre N17.2, varm N17.2,
           vara N17.2, varpm N17.2, varpa N17.2
tmpctac    rut C15, rs C60, nom1 C20, nom2 C20, ape1 C20, ape2 C20, tipo C15, dscto C2, fono C15,
           codigo C15, aten C15, di C40, dcred C2, pnj C1, arut C15, ars C60, adi C40, afono C40, vend C4,
           zona C4, saldod N17.2, saldos N17.2, saldo N17.2, bcotp C1, bcocta C20, bctacte C20, campo C20
tmplr      corr N4, glosa C60, vou N5, t C2, tl C1, serie C20, numero C40, doc C2, fechad D, rut C15,
           tc N10.5, moneda C1, rs C60, neto1 N17.2, neto2 N17.2, ih N17.2, it N17.2, total N17.2
tmplh      corr N4, mtv C13, mesv C2, glosa C60, vou N5, t C2, tl C1, serie C20, numero C40, doc C2,
           fechad D, rut C15, tc N10.5, moneda C1, rs C60, conta2 C10, tele2 C15, nombre C30, neto1 N17.2,
           neto3 N17.2, neto4 N17.2, neto7 N17.2, igv N17.2, total N17.2, bcocta C20
tmpag      cuenta C10, codigo C15, nombre C30, bd C1, m90..m99 N17.2, monto N17.2, fecha D, periodo C30,
           total N17.2
tmplds     t C2, vou N5, cuenta C10, glosa C60, fecha D, c10 N17.2, c12 N17.2, c16 N17.2, c20 N17.2,
           c21 N17.2, c33 N17.2, c34 N17.2, c38 N17.2, c39 N17.2, c4011d N17.2, c4011c N17.2, c4017d N17.2,
           c4017c N17.2, c402 N17.2, c42 N17.2, c46 N17.2, c50 N17.2, c58..c69 N17.2, c96 N17.2, c97 N17.2,
           c70 N17.2, c75..c77 N17.2, c79 N17.2
tmplc      mesv C2, mtv C13, tbien C1, cdi C2, trenta C2, tmoda C1, pais C4, corr N6, glosa C60, vou N5,
           t C2, tl C1, serie C20, numero C40, numerox C40, doc C2, rdoc C2, nomdoc C20, tdoc C1, mpago C3,
           rfecha D, rtdoc C2, rserie C20, rnumero C40, fecha D, fechad D, rut C15, tc N12.7, moneda C1,
           rs C60, iva1 N17.2, iva2 N17.2, neto1..neto9 N17.2, total N17.2, rmonto N17.2, snumero C40,
           sfecha D, fechav D, valneto N17.2, impuestos N17.2
tmplv      mesv C2, mtv C13, tbien C1, cdi C2, trenta C2, tmoda C1, pais C4, corr N6, glosa C60, vou N5,
           t C2, tl C1, serie C20, numero C40, numerox C40, doc C2, rdoc C2, nomdoc C20, tdoc C1, mpago C3,
           rfecha D, rtdoc C2, rserie C20, rnumero C40, fecha D, fechad D, rut C15, tc N12.7, moneda C1,
           rs C60, iva1 N17.2, iva2 N17.2, neto1..neto9 N17.2, total N17.2, rmonto N17.2, snumero C40,
           sfecha D, fechav D, valneto N17.2, impuestos N17.2
tmpigv     reten N17.2, persep N17.2, factor N7.4, igva N17.2, igv2 N17.2, iva2 N17.2, igvm N17.2,
           trenta N17.2, ivac N17.2, ivac2 N17.2, netoc1 N17.2, netoc12 N17.2, netoc2..netoc9 N17.2,
           ivav N17.2, ivav2 N17.2, netov1 N17.2, netov12 N17.2, netov2..netov9 N17.2, netov10 N17.2,
           ivace N17.2, netoc1e N17.2, netoc2e N17.2, netoc3e N17.2, netoc4e N17.2, netoc5e N17.2,
           netoc6e N17.2, netoc7e N17.2, netoc8e N17.2, netoc9e N17.2, ivave N17.2, ivave2 N17.2,
           netov1e N17.2, netov2e N17.2, netov3e N17.2, netov4e N17.2, netov5e N17.2, netov6e N17.2,
           netov7e N17.2, netov8e N17.2, netov9e N17.2, netov10e N17.2
tmpbc      cuenta C10, nombre C40, bd C1, monto N17.2, saldoa N17.2, movd N17.2, movh N17.2, estado C1
tmpbg2     cuenta C10, nombre C40, monto N17.2, cuenta2 C10, nombre2 C40, monto2 N17.2, cta22 C4, cta2 C4,
           sbs C6, sbs2 C6
tmpbg      cuenta C10, nombre C40, monto N17.2, cta2 C4, cta3 C100, sbs C6
tmpbt      cuenta C10, nombre C30, debito N17.2, credito N17.2, deudor N17.2, acreedor N17.2, activo N17.2,
           pasivo N17.2, perdida N17.2, ganancia N17.2, perfun N17.2, ganfun N17.2, origen C2, rnf C1
tmpbcs     cuenta C10, nombre C30, rnf C1, sid N17.2, sih N17.2, med N17.2, meh N17.2, smd N17.2,
           smh N17.2, sfd N17.2, sfh N17.2, tcd N17.2, tch N17.2, sbd N17.2, sbh N17.2, rnd N17.2,
           rnh N17.2
tmpbcC     cuenta C10, cuenta2 C10, nombre C30, rnf C1, bc C1, bd C1, sid N17.2, sih N17.2, med N17.2,
           meh N17.2, smd N17.2, smh N17.2, sfd N17.2, sfh N17.2, tcd N17.2, tch N17.2, nfd N17.2,
           nfh N17.2, sbd N17.2, sbh N17.2, rnd N17.2, rnh N17.2
tmpcon1    vou N5, debe N17.2, haber N17.2, glosa C60, t C2, fecha D, mesv C2, mesc C2, saldo N17.2,
           serie C20, numero C40, doc C2, rut C15, rs C60, fechav D, moneda C1, ecar C1, tipo C1
tmpcb      vou N5, debe N17.2, haber N17.2, glosa C60, t C2, fecha D, mesv C2, mesc C2, saldo N17.2,
           serie C20, numero C40, doc C2, rut C15, rs C60, fechav D, moneda C1, ecar C1, tipo C1
tmpldr     cuenta C10, debe N17.2, haber N17.2, nombre C30, t C2, origen C20, mesv C2
tmpcon     vou N5, debe N17.2, haber N17.2, glosa C60, t C2, mesv C2, debed N17.2, haberd N17.2
tmpacla    cuenta C14, cuenta1 C14, ccosto C14, nombre C40, cta3 C30, rnf C1, ape N17.2, ene N17.2,
           feb N17.2, mar N17.2, abr N17.2, may N17.2, jun N17.2, jul N17.2, ago N17.2, set N17.2,
           oct N17.2, nov N17.2, dic N17.2, tot N17.2
tmpepg     cuenta C14, cuenta1 C14, ccosto C14, nombre C40, cta3 C30, rnf C1, ape N17.2, ene N17.2,
           feb N17.2, mar N17.2, abr N17.2, may N17.2, jun N17.2, jul N17.2, ago N17.2, set N17.2,
           oct N17.2, nov N17.2, dic N17.2, tot N17.2
tmpldo     vou N5, t C2, cuenta C10, nombre C30, debe N17.2, haber N17.2, glosa C60, fecha D, mesv C2,
           serie C20, numero C40, doc C2, fechad D, rut C15, rs C60, tc N10.5, fechav D, moneda C1, cc C10,
           pre C10, fe C4, ncc C30, rfecha D, rtdoc C2, rserie C20, rnumero C40, zona C4, vend C4
tmpaudi    vou N5, voucher C5, mesv C2, cuenta C10, nom_cta C30, debe N17.2, haber N17.2, msaldo N17.2,
           saldo N17.2, glosa C60, t C2, tl C1, serie C20, numero C40, fecha D, doc C2, fechad D, fechav D,
           tc N10.5, moneda C1, neto N17.2, neto2..neto8 N17.2, igv N17.2, nom_cc C20, cc C10, fe C4,
           nom_pre C20, pre C2, codigo C15, rut C15, ruc C15, rs C60, tipo C1, fono C20, aten C20,
           nom_zona C20, zona C4, nom_cob C20, cobrador C4, mesc C2, ecar C1, nombre C30, auser C5,
           afecha D, ahora C8
tmplmg     cuenta C10, cuenta2 C10, debe N17.2, haber N17.2, glosa C60, t C2, mesv C2, nombre C30,
           origen C15
tmplma     vou N5, cuenta C10, debe N17.2, haber N17.2, glosa C60, t C2, fecha D, mesv C2, msaldo N17.2,
           saldo N17.2, serie C20, numero C40, doc C2, tdoc C1, fechad D, rfecha D, rnumero C40, rut C15,
           rs C60, tc N10.5, fechav D, moneda C1, cc C10, pre C10, auser C5, afecha D, ahora C8, mesc C2,
           fe C4, ecar C1, mpago C3, nombre C30, bancoef C3, bctacte C30, neto N17.2, neto2 N17.2,
           neto3 N15.2, debeD N17.2, haberD N17.2, msaldoD N17.2, saldoD N17.2, mtv C13, tbien C1
tmplcb     vou N5, cuenta C10, debe N17.2, haber N17.2, glosa C60, t C2, fecha D, saldo N17.2, serie C20,
           numero C40, doc C2, fechad D, fe C4
tmpldg     vou N5, cuenta C10, debe N17.2, haber N17.2, glosa C60, t C2, fecha D, mesv C2, saldo N17.2,
           serie C20, numero C40, doc C2, fechad D, rut C15, rs C60, tc N10.5, fechav D, moneda C1, cc C10
tmpadp     vou N5, cuenta C10, debe N17.2, haber N17.2, glosa C60, t C2, fecha D, mesv C2, saldo N17.2,
           serie C20, numero C40, doc C2, rnumero C40, rdoc C2, fechad D, rut C15, rs C60, vend C4,
           zona C4, tc N10.5, fechav D, moneda C1, clase9 C10, cc C10, debed N17.2, haberd N17.2,
           saldos N17.2, saldod N17.2, auser C5, mesc C2, conci C1, dif C1, nombre C30, pago C1, tele2 C20
tmplda     vou N5, mesv C2, cuenta C10, nombre C30, debe N17.2, haber N17.2, glosa C60, t C2, tonom C20,
           fecha D, serie C20, numero C40, doc C2, fechad D, rut C15, rs C60, tc N10.5, fechav D,
           moneda C1, cc C10, pre C10, fe C4, ncc C30, rfecha D, rtdoc C2, rserie C20, rnumero C40,
           zona C4, vend C4
tmpsunat01 vou N4, t C2, serie C10, numero C20, doc C2, rdoc C2, rfecha D, rtdoc C2, rnumero C20,
           rserie C20, fechad D, rut C15, tc N10.3, moneda C1, rs C40, rmonto N17.2, monto N17.2,
           nombre C20, ape1 C20, ape2 C20
tmptxt     ltxt C510
NoPaso     tabla C30, dato C250
cc         codigo C10, nom C20, cuenta C10, ctanom C30, tot00..tot13 N15.2, tot99 N15.2
pre        ccosto C2, codigo C6, nombre C20, tot00..tot13 N15.2, pre00..pre13 N15.2
var        var5 C4, var30 C60, var31..var34 C30, varmes C32, titulo1..titulo3 C65
vou        mtv C13, vou N5, mesv C2, cuenta C10, rei C10, debe N17.2, haber N17.2, debed N17.2,
           haberd N17.2, glosa C60, t C2, tl C1, serie C20, tbien C1, cdi C2, trenta C2, tmoda C1,
           numero C40, fecha D, saldo N17.2, doc C2, fechad D, rut C15, fechav D, tc N12.7, moneda C1,
           neto N17.2, neto2..neto9 N17.2, neto10 N17.2, igv N17.2, ccnom C20, cc C10, fe C4, prenom C20,
           pre C10, codigo C15, rs C60, zonanom C20, zona C4, cobnom C20, cobrador C4, mesc C2, ecar C1,
           mpago C3, nombre C30, auser C5, afecha D, ahora C8, rserie C20, rnumero C40, rtdoc C2, rfecha D,
           snumero C40, sfecha D, rigv N17.2, rmonto N17.2, rcoddes C1, rnumdes C1, rcodtasa C5,
           rindret C1, rdoc C2, cta C1, tdnom C30, tonom C30, entfi C3, numcta C20, tdocide C1,
           bcomoneda C3, bctacte C20, bmoneda C2, bbanco C2, pnj C1, enlace C15, tot00..tot13 N15.2,
           tot99 N15.2, pre00..pre13 N15.2, pre99 N15.2, icg C4
zep_vou    mtv C13, vou N5, mesv C2, cuenta C10, rei C10, debe N17.2, haber N17.2, debed N17.2,
           haberd N17.2, glosa C60, t C2, tl C1, serie C20, tbien C1, cdi C2, trenta C2, tmoda C1,
           numero C40, fecha D, saldo N17.2, doc C2, fechad D, rut C15, fechav D, tc N12.7, moneda C1,
           neto N17.2, neto2..neto9 N17.2, neto10 N17.2, igv N17.2, ccnom C20, cc C10, fe C4, prenom C20,
           pre C10, codigo C15, rs C60, zonanom C20, zona C4, cobnom C20, cobrador C4, mesc C2, ecar C1,
           mpago C3, nombre C30, auser C5, afecha D, ahora C8, rserie C20, rnumero C40, rtdoc C2, rfecha D,
           snumero C40, sfecha D, rigv N17.2, rmonto N17.2, rcoddes C1, rnumdes C1, rcodtasa C5,
           rindret C1, rdoc C2, cta C1, tdnom C30, tonom C30, entfi C3, numcta C20, tdocide C1,
           bcomoneda C3, bctacte C20, bmoneda C2, bbanco C2, pnj C1, enlace C15, tot00..tot13 N15.2,
           tot99 N15.2, pre00..pre13 N15.2, pre99 N15.2, icg C4
zep_plan   cuenta C10, cuenta2 C10, nombre C30, rnf C1, bd C1, cta C1, cru C1, rei C10, bg C4, bg2 C4,
           pre C4, numero C40, origen C2, tdebe C10, thaber C10, bctacte C20, bancoef C2, bancomo C1,
           bbanco C1, bmoneda C2, ccdp C1, icg C4, epg C4, sd C1, total N17.2, debe00..debe13 N17.2,
           debed00..debed13 N17.2, haber00..haber13 N17.2, haberd00..haberd13 N17.2
zep_tmp    cuenta C10, cuenta2 C10, nombre C30, rnf C1, bd C1, cta C1, cru C1, rei C10, bg C4, bg2 C4,
           pre C4, numero C40, origen C2, tdebe C10, thaber C10, bctacte C20, bancoef C2, bancomo C1,
           bbanco C1, bmoneda C2, ccdp C1, icg C4, epg C4, sd C1, total N17.2, debe00..debe13 N17.2,
           debed00..debed13 N17.2, haber00..haber13 N17.2, haberd00..haberd13 N17.2
zep_plan2  cuenta C10, nombre C30, rnf C1, bd C1, bg C4, icg C4, epg C4, bgnom C40
zep_plan5  cuenta C10, nombre C30, rei C10, rein C30
zep_plan3  cuenta C10, nombre C30, rnf C1, bd C1, icg C4, epg C4, debe00 N17.2, haber00 N17.2, debe N17.2,
           haber N17.2, debeA N17.2, haberA N17.2
zep_plan4  cuenta C10, nombre C30, numero C40, origen C2, icg C4, epg C4, dato01..dato19 N6.1
zep_to     tov C2, origen C15, numero00..numero13 N5
zep_td     td C2, doc C20
zep_icg    ticg C8, icg C4, nombre C30
zep_vend   codigo C4, des C20
zep_zona   codigo C4, des C20
zep_pago   codigo C3, nombre C30
zep_tc     fecha D, tc N12.7, tv N12.7
zep_pc     rut C15, rs C60, nom1 C20, nom2 C20, ape1 C20, ape2 C20, tipo C15, dscto C2, fono C15,
           codigo C15, aten C15, di C40, fax C4, ciudad C15, dcred C2, arut C15, ars C60, adi C40,
           afono C40, vend C4, zona C4, pnj C1, bcocta C20, bcotp C1, campo C1, bcomoneda C3, bctacte C20,
           bbco C1, saldod N17.2, saldos N17.2, tele2 C15
zep_pc2    rut C15, rs C60, nom1 C20, nom2 C20, ape1 C20, ape2 C20, tipo C15, dscto C2, fono C15,
           codigo C15, aten C15, di C40, fax C4, ciudad C15, dcred C2, arut C15, ars C60, adi C40,
           afono C40, vend C4, zona C4, pnj C1, bcocta C20, bcotp C1, campo C1, bcomoneda C3, bctacte C20,
           bbco C1, saldod N17.2, saldos N17.2, tele2 C15
zep_fb     cuenta C4, nombre C40, tc C1, cta2 C4, cta3 C100, sbs C6
zep_fb2    cuenta C4, nombre C40, tc C1, cta2 C4, cta3 C100, sbs C6
zep_epg    cuenta C4, nombre C40, cta3 C30
zep_fe     cuenta C4, nombre C50, monto N17.2, cta2 C4, orden C1, cta C100, sbs C6
zep_cc     codigo C10, nom C20, tdebe C10, thaber C10
zep_cc1    ccuenta C10, ccosto C10, cporcen N7.2
zep_atc    atipo C20
zep_atd    mtv C13, atipo C20, cuenta C10, debe N17.2, haber N17.2, moneda C1, tmto C1, glosa C60, cc C10,
           pre C10, fe C4, rut C15, tl C1, nucol C1, doc C2
zep_pre1   codigo C2, nom C20
zep_pre    ccosto C2, codigo C6, nombre C20, pre01..pre12 N17
zep_ecpn   codigo C4, descri C30, sbs C6, capital N17.2, acciones N17.2, capitala N17.2, renore N17.2,
           reserva N17.2, reva N17.2, otras N17.2, resultado N17.2, difconver N17.2, total N17.2, cta2 C4
zep_acc1   codigo C5, nombre C30, clave C50, datos C50, origen C15
zep_af     acodigo C24, atab13 C1, acodarti C16, atab18 C1, actacont C10, atab19 C1, adescri C40,
           amarca C20, amodelo C20, aserie C30, asaldoi N12.2, aadiciones N12.2, amejoras N12.2,
           aretbaja N12.2, aajuste N12.2, arevvol N12.2, arevreo N12.2, arevotra N12.2, afechaad D,
           afechauso D, apordep N6.2, adepacu N12.2, adepeje N12.2, adepbaja N12.2, adepotros N12.2,
           adeprevvol N12.2, adeprevreo N12.2, adeprevotr N12.2, acontrato C20, afcon D, aicon D,
           acuotas N5, atc N7.4, actarev C10, actadepacu C10, actadra C10, actadepeje C10, acodpro C15,
           atdoc C2, andoc C20, aactibaja C1, afbaja D, acodcos C10, amoneda C1, apl C1, avalres N12.2,
           asalrev N12.2, asaldra N12.2, adeprecia C1, anauto C20, adep01..adep12 N12.2,
           aodep01..aodep12 N12.2, adrv01..adrv12 N12.2, adrr01..adrr12 N12.2, adro01..adro12 N12.2,
           aadi01..aadi12 N12.2, amejo01..amejo12 N12.2, aajus01..aajus12 N12.2, areot01..areot12 N12.2,
           arere01..arere12 N12.2, arevo01..arevo12 N12.2
zep_aaf    aacodigo C24, aadescri C40, aatipo C1, aacodpro C15, aatdoc C2, aandoc C20, aafecha D,
           aamonto N12.2, aamesv C2, aanumero C8
)";

// `qFatal` ends the program, so the parsers below call this without a return after it and go on as
// if the item were well formed. The table and the faulty piece are named so that the place in the
// text can be found.
[[noreturn]] void badDefinition(const QString& table, const QString& item) {
    // The definitions are part of the program: a mistake in them is found by the first test run.
    qFatal("Local table %s: bad field definition \"%s\"", qPrintable(table), qPrintable(item));
}

// "C13", "N17.2", "N5", "D".
FieldSpec parseType(const QString& table, const QString& name, const QString& type) {
    // Starts as a character field of width 0: kind C needs just its width, while N and D replace
    // the type as well. A width that is still 0 at the end is rejected below.
    FieldSpec field{name, FieldType::Character, 0, 0};
    // `front` must not be called on an empty text, so an empty type gives a null character, which
    // matches no kind and ends in `badDefinition`.
    const QChar kind = type.isEmpty() ? QChar() : type.front();
    // "N17.2" gives the pieces "17" and "2"; "N5" gives "5" alone; "D" gives one empty piece,
    // which the date branch does not read.
    const QStringList size = type.mid(1).split(u'.');
    bool widthOk = true;
    bool decimalsOk = true;
    if (kind == u'C') {
        // A missing or unreadable width, as in a bare "C", makes `toInt` set `widthOk` to false,
        // and the common test below rejects it.
        field.width = size.value(0).toInt(&widthOk);
    } else if (kind == u'N') {
        field.type = FieldType::Numeric;
        field.width = size.value(0).toInt(&widthOk);
        // Without a point the decimals stay 0, so "N5" is a whole number. With a point something
        // must follow it: "N17." leaves an empty second piece, which does not convert and is
        // rejected.
        if (size.size() > 1)
            field.decimals = size.value(1).toInt(&decimalsOk);
    } else if (kind == u'D' && type.size() == 1) {
        field.type = FieldType::Date;
        // The table format stores a date as eight characters (year, month, day), so the width is
        // set here and the text may not give one: "D8" fails the size test above and falls to the
        // last branch.
        field.width = 8;
    } else {
        badDefinition(table, name + u' ' + type);
    }
    // One test for the sized kinds: it stops a size that is no number, a width of zero or less
    // such as "C0", and a second point as in "N17.2.1".
    if (!widthOk || !decimalsOk || field.width <= 0 || size.size() > 2)
        badDefinition(table, name + u' ' + type);
    return field;
}

// "debe00..debe13" gives debe00, debe01, ..., debe13.
QStringList expandRun(const QString& table, const QString& run) {
    // A plain name such as "glosa" holds no "..", comes back as a single piece and is returned
    // unchanged, so `parseFields` can send names and runs through here alike.
    const QStringList ends = run.split(QStringLiteral(".."));
    if (ends.size() == 1)
        return ends;
    // Cuts a name where its trailing digits begin: "debed00" gives "debed" and "00". Digits
    // elsewhere do not count: "netoc1e" ends in a letter, has an empty number and cannot be the
    // end of a run, so such fields are written out one by one in the text.
    const auto split = [](const QString& name) {
        qsizetype digits = name.size();
        while (digits > 0 && name.at(digits - 1).isDigit())
            --digits;
        return std::pair{name.left(digits), name.mid(digits)};
    };
    // There are at least two pieces at this point, so both reads find one. A text with two ".."
    // has three pieces and is stopped by the size test that follows.
    const auto [stem, first] = split(ends.value(0));
    const auto [lastStem, last] = split(ends.value(1));
    // Both ends need a number and the same stem, compared with case, and the numbers must not go
    // down: "debe00..haber13" and "p6..p1" end the program instead of giving an odd or empty list.
    // Equal ends are accepted and give one name.
    if (ends.size() != 2 || stem.isEmpty() || stem != lastStem || first.isEmpty() || last.isEmpty() ||
        first.toInt() > last.toInt())
        badDefinition(table, run);
    // The last number is included, so "tot00..tot13" gives fourteen names. The digits of the first
    // end set the least width, filled with zeros: "tot00" leads to "tot01", while "neto2..neto9"
    // gives one-digit numbers. These spellings are the column names other code has to use.
    QStringList names;
    for (int number = first.toInt(); number <= last.toInt(); ++number)
        names << stem +
                     QStringLiteral("%1").arg(number, static_cast<int>(first.size()), 10, QLatin1Char('0'));
    return names;
}

std::vector<FieldSpec> parseFields(const QString& table, const QString& text) {
    std::vector<FieldSpec> fields;
    // A table's line that goes on below ends with a comma, which leaves an empty last piece; that
    // piece is skipped here. A piece made of blanks is not empty and would end the program, so no
    // blank may follow the comma at a line's end.
    for (const QString& item : text.split(u',', Qt::SkipEmptyParts)) {
        // `simplified` trims the piece and shrinks inner runs of blanks to one, so the indentation
        // of a continued line and the padding after a table name do no harm. What is left must be
        // exactly a name, or a run, and a type.
        const QStringList words = item.simplified().split(u' ');
        if (words.size() != 2)
            badDefinition(table, item);
        // A run shares one type: "p1..p6 N17.2" adds six numeric fields. They are added in the
        // order of the text, which becomes the column order of the table and is what
        // `keptTableProblem` compares later.
        for (const QString& name : expandRun(table, words.at(0)))
            fields.push_back(parseType(table, name, words.at(1)));
    }
    return fields;
}

std::vector<LocalTable> parseDefinitions() {
    std::vector<LocalTable> tables;
    // The raw text opens with a line break, which would give an empty first line; `SkipEmptyParts`
    // drops it. That also makes the calls to `front` below valid, since they need a line with at
    // least one character.
    for (const QString& line : QString::fromLatin1(kDefinitions).split(u'\n', Qt::SkipEmptyParts)) {
        // The first column alone decides: a character there starts a new table, a blank continues
        // the last one. Indenting a table's name by mistake would hand its fields to the table
        // above.
        if (!line.front().isSpace()) {
            const qsizetype blank = line.indexOf(u' ');
            tables.push_back({line.left(blank), {}});
        }
        // The reference is taken anew for each line because `push_back` may move the tables in
        // memory. `back` needs a table to be there, so the first line of the text has to name one.
        LocalTable& table = tables.back();
        // On a naming line the name is cut off before the rest is parsed; otherwise "tmptxt ltxt
        // C510" would be read as an item of three words and rejected.
        const QString text = line.front().isSpace() ? line : line.mid(line.indexOf(u' '));
        // `parseFields` returns a list of its own that lives until the loop ends, so its fields
        // can be moved out rather than copied.
        for (FieldSpec& field : parseFields(table.name, text))
            table.fields.push_back(std::move(field));
    }
    return tables;
}

// Tables that keep their rows from one company opening to the next: the cash flow the dashboard shows
// until it is recomputed, and the workstation's log of voucher lines the database refused.
bool keepsItsRows(const QString& name) {
    // Whole names are compared, without regard to case. A layout added to this test must also be
    // considered in `keepTable`, which treats a damaged table as replaceable unless it is NoPaso.
    return name.compare(QLatin1String("tmpfc"), Qt::CaseInsensitive) == 0 ||
           name.compare(QLatin1String("NoPaso"), Qt::CaseInsensitive) == 0;
}

// Makes a missing folder with mode 0700; false when it cannot be made.
bool makeFolder(const QString& path) {
    // `isDir` rather than a test for existence: a plain file of that name must not pass for the
    // folder.
    if (QFileInfo(path).isDir())
        return true;
    // `mkdir` makes one level, so the parent has to exist. Another program may make the folder
    // between the test above and this call; the call then fails with EEXIST, which counts as
    // success when a folder is there. A plain file gives EEXIST too, hence the second look.
    // `errno` is read straight after the call, before anything can overwrite it.
    return ::mkdir(QFile::encodeName(path).constData(), 0700) == 0 ||
           (errno == EEXIST && QFileInfo(path).isDir());
}

bool prepareFolder(const QString& folder) {
    // A slash at the end has to go: for "/work/TANDO/" `absolutePath` would answer the folder
    // itself, "/work/TANDO", instead of its parent "/work", and the wrong level would be made as
    // the base.
    const QString path = QDir::cleanPath(folder);
    if (!QFileInfo(path).isDir()) {
        const QString base = QFileInfo(path).absolutePath();
        // The base comes first because the work folder is made inside it. This reaches one level
        // up and no further: when the parent of the base is missing too, the message is shown and
        // the opening stops.
        if (!makeFolder(base)) {
            gui::MsgStop(QStringLiteral("No se puede crear la carpeta %1 para la carpeta de trabajo %2.")
                             .arg(QDir::toNativeSeparators(base), QDir::toNativeSeparators(path)));
            return false;
        }
        // The answer is dropped on purpose: failing to make this folder does not stop the
        // preparation.
        makeFolder(QDir(base).filePath(QStringLiteral("tmp"))); // nothing of this program uses it
        if (!makeFolder(path)) {
            gui::MsgStop(QStringLiteral("No se puede crear la carpeta de trabajo %1.")
                             .arg(QDir::toNativeSeparators(path)));
            return false;
        }
    }
    // Also tested for a folder that was there before, where nothing has been tried yet. Creating
    // files in a folder takes both the right to write and the right to enter it, so both are asked
    // for. Finding out here gives one message about the folder instead of an error about the first
    // table.
    if (::access(QFile::encodeName(path).constData(), W_OK | X_OK) != 0) {
        gui::MsgStop(QStringLiteral("No se puede escribir en la carpeta de trabajo %1.")
                         .arg(QDir::toNativeSeparators(path)));
        return false;
    }
    return true;
}

// Why a kept table cannot serve as it is, or an empty text: its header is damaged, or its fields are not
// the ones the program writes (a foreign file of that name).
QString keptTableProblem(const QString& path, const std::vector<FieldSpec>& wanted) {
    // The fields are read from the file's own header, not from the layout. Just a damaged header
    // is turned into a text here; an xbase::Error of another kind passes through `keepTable` to
    // the handler in `CREATMP`, which stops, and the table is not replaced.
    std::vector<FieldSpec> fields;
    try {
        fields = xbase::Workspace::instance().tableFields(path);
    } catch (const xbase::DamagedTable& damage) {
        return damage.message();
    }
    // Case is ignored in names alone; type, width and decimals must agree exactly. A numeric field
    // of 15.2 where the layout has 17.2 makes the table unfit.
    const auto same = [](const FieldSpec& a, const FieldSpec& b) {
        return a.name.compare(b.name, Qt::CaseInsensitive) == 0 && a.type == b.type && a.width == b.width &&
               a.decimals == b.decimals;
    };
    // With both ends given, `std::equal` compares the lengths as well, so a table with a field
    // more or less is unequal and neither list is read past its end. The same fields in another
    // order are unequal too. Changing the layout of a kept table therefore makes the files written
    // under the old layout fail here.
    if (!std::equal(fields.begin(), fields.end(), wanted.begin(), wanted.end(), same))
        return QStringLiteral("La tabla %1 no tiene los campos que este programa escribe.").arg(path);
    // The empty text is the answer for a usable table; `keepTable` tests for it.
    return {};
}

// The first free name "<table>-dañado[-n].dbf" beside the table.
QString damagedName(const QDir& dir, const QString& table) {
    // Tries "NoPaso-dañado.dbf", then "NoPaso-dañado-2.dbf", and so on until a name is free, so a
    // log put aside earlier is not overwritten. With the first two present the answer is
    // "NoPaso-dañado-3.dbf". The name is looked up, not reserved, so it is to be used at once.
    const QString stem = table + QStringLiteral("-dañado");
    QString name = stem + QStringLiteral(".dbf");
    for (int n = 2; QFileInfo::exists(dir.filePath(name)); ++n)
        name = QStringLiteral("%1-%2.dbf").arg(stem).arg(n);
    return dir.filePath(name);
}

// A kept table that cannot serve would stop every opening from now on. The cash flow is only a copy of
// what the books give, so it is made again empty; the log holds lines the user still has to post, so it
// is put aside under a name that says it is damaged, and a new log is started. False when the table must
// be made again.
bool keepTable(const QDir& dir, const LocalTable& table) {
    xbase::Workspace& workspace = xbase::Workspace::instance();
    const QString path = dir.filePath(table.name);
    // On the first opening there is nothing to keep, and false makes `CREATMP` create the table.
    if (!workspace.tableExists(path))
        return false;
    // Fitness is judged by the header and the fields; the rows themselves are not read.
    const QString problem = keptTableProblem(path, table.fields);
    if (problem.isEmpty())
        return true;
    // Here the table is not NoPaso, so nothing is put aside: `CREATMP` makes it again over the old
    // file, and its rows are lost without a message.
    if (table.name.compare(QLatin1String("NoPaso"), Qt::CaseInsensitive) != 0)
        return false;
    const QString aside = damagedName(dir, table.name);
    // The log has to be moved before false is returned, because `CREATMP` then creates an empty
    // table under the old name. Should the move throw an xbase::Error, the handler in `CREATMP`
    // ends the run before that creation, and the old log stays where it is.
    const QString onDisk = workspace.moveTable(path, aside);
    // Shown after the move, so that it names a file that is already in its new place. It is a
    // notice and does not stop the opening.
    gui::MsgAlert(QStringLiteral("%1\nEl registro de líneas rechazadas %2 se guardó como %3 y se empieza un "
                                 "registro nuevo.")
                      .arg(problem, QDir::toNativeSeparators(onDisk), QDir::toNativeSeparators(aside)));
    // False although the rows are kept: the old name is free now and needs a new empty log.
    return false;
}

} // namespace

const std::vector<LocalTable>& localTables() {
    // Parsed at the first call and kept until the program ends. The list is constant, so the
    // references given here and the pointers from `localTable` stay valid and may be held by
    // callers.
    static const std::vector<LocalTable> tables = parseDefinitions();
    return tables;
}

const LocalTable* localTable(QStringView name) {
    for (const LocalTable& table : localTables()) {
        // The whole name must match, case aside: "TMPSBCO" finds "tmpsbco", but "tmpsbco2", a
        // second window's table, finds nothing. Callers must therefore pass the layout's name and
        // not the name of the table made from it, and be ready for null.
        if (name.compare(table.name, Qt::CaseInsensitive) == 0)
            return &table;
    }
    return nullptr;
}

QString workFolder(const QString& baseFolder) {
    // Just the name is built, "/work" giving "/work/TANDO"; nothing is made on disk until
    // `CREATMP` is called with it.
    return QDir(baseFolder).filePath(QStringLiteral("TANDO"));
}

bool CREATMP(const QString& folder) {
    // The folder comes before the tables, and its message has been shown when this fails, so false
    // is passed on without another one.
    if (!prepareFolder(folder))
        return false;
    xbase::Workspace& workspace = xbase::Workspace::instance();
    const QDir dir(folder);
    try {
        for (const LocalTable& table : localTables()) {
            // The order of the two tests matters: `keepTable` may move a file, so it is asked just
            // for the tables whose rows are to last. For the others the rows left from the
            // previous opening are discarded by the creation below.
            if (keepsItsRows(table.name) && keepTable(dir, table))
                continue;
            // A table that an alias still holds open cannot be made again and throws, so windows
            // that use these tables should be closed before the call.
            workspace.createTable(dir.filePath(table.name), table.fields);
        }
    } catch (const xbase::Error& error) {
        // The first error ends the loop. Tables made before it stay as new empty ones and those
        // after it are left untouched, so on false the caller cannot count on a complete folder; a
        // later call starts again from the first table.
        gui::MsgStop(error.message());
        return false;
    }
    return true;
}

} // namespace tandoril::data
