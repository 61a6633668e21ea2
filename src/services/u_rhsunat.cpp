/*
 * Takes a text file of fee receipts from the file dialog to posted vouchers and a final summary.
 * importFeeReceipts runs in stages, and the order matters: the bounds on size and line count come
 * first, then the reading of the lines, the settings and the plan, and only after these the
 * posting. Up to the plan, a fault ends the import with `refused` set and nothing posted. From
 * there each receipt is posted by its own call to posting::IV, so a failure leaves the earlier
 * vouchers in place. The result gathers what was posted, unconfirmed, not posted or untried.
 */
#include "services/u_rhsunat.h"

#include "appstate/appstate.h"
#include "data/csql.h"
#include "platform/gui/msgbox.h"
#include "platform/gui/waitmsg.h"
#include "platform/sql/connection.h"
#include "platform/xbase/error.h"
#include "platform/xbase/workarea.h"
#include "platform/xbase/workspace.h"
#include "posting/iv.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <iterator>
#include <limits>

namespace tandoril::services {

namespace {

// The lines of the file, as read, in the local table rhsunat of the current folder, made anew.
void keepLines(const QByteArray& bytes) {
    xbase::Workspace& workspace = xbase::Workspace::instance();
    const QString path = QDir::current().filePath(QStringLiteral("rhsunat"));
    const xbase::SavedArea saved;
    try {
        // The alias is closed before the table is made anew, and again on both ways out, so that
        // rhsunat does not stay open after the import.
        workspace.close(u"rhsunat");
        workspace.createTable(path, {{QStringLiteral("data"), xbase::FieldType::Character,
                                      static_cast<int>(kFeeReceiptLineWidth), 0}});
        xbase::WorkArea& table = workspace.use(path, QStringLiteral("rhsunat"), {xbase::Share::Exclusive});
        for (const FeeReceiptFileLine& line : feeReceiptFileLines(bytes, FeeReceiptHeader::Kept)) {
            table.tryAppend();
            // A longer line is kept cut here, while readFeeReceiptFile works on the whole bytes
            // and skips that line as TooLong.
            table.setText("data", line.text.left(kFeeReceiptLineWidth));
        }
        workspace.close(u"rhsunat");
    } catch (const xbase::Error&) {
        workspace.close(u"rhsunat"); // a copy for the user only: the import does not read it back
    }
}

} // namespace

void U_RHSUNAT() {
    const QString path =
        QFileDialog::getOpenFileName(QApplication::activeWindow(), QStringLiteral("Seleccionar el Archivo"),
                                     {}, QStringLiteral("Archivo (*.txt *.TXT)"));
    if (path.isEmpty())
        return; // the dialog was left
    importFeeReceipts(path);
}

FeeReceiptImport importFeeReceipts(const QString& path, const FeeReceiptLimits& limits) {
    AppState& state = appState();
    FeeReceiptImport result;
    state.CRUTA = path.trimmed();
    QFile file(state.CRUTA);
    const QFileInfo info(state.CRUTA);
    if (!info.isFile()) {
        gui::MsgAlert(QStringLiteral("No esta el archivo"));
        result.refused = true;
        return result;
    }
    // Ends the import for the three bound checks below; the reason goes into notPosted as well as
    // on screen, so the caller has it too.
    const auto tooLarge = [&](const QString& why) {
        gui::MsgStop(QDir::toNativeSeparators(state.CRUTA) + QStringLiteral(": ") + why);
        result.refused = true;
        result.notPosted << why;
        return result;
    };
    if (const QString why = feeReceiptFileTooLarge(info.size(), limits); !why.isEmpty())
        return tooLarge(why);
    if (!file.open(QIODevice::ReadOnly)) {
        gui::MsgStop(QStringLiteral("No se puede leer el archivo %1").arg(state.CRUTA));
        result.refused = true;
        return result;
    }
    // One byte more than the limit is asked for, so that an excess shows: with a limit of 1000, a
    // longer file gives 1001 bytes and the next check refuses it instead of importing a cut file.
    const QByteArray bytes = file.read(limits.bytes + 1); // a file that grew since is still bounded
    if (const QString why = feeReceiptFileTooLarge(bytes.size(), limits); !why.isEmpty())
        return tooLarge(why);
    if (const QString why = feeReceiptFileTooManyLines(bytes, limits); !why.isEmpty())
        return tooLarge(why);
    keepLines(bytes);

    // Held in an optional so that reset() can end the wait before a closing message, ahead of the
    // end of the function.
    std::optional<gui::WaitCursor> busy(std::in_place);
    const FeeReceiptFile receipts = readFeeReceiptFile(bytes, state.W_MMES);
    const sql::Query query = data::companyQuery();
    const sql::RecordSet* parameters = query(feeReceiptSettingsQuery());
    if (parameters == nullptr) {
        result.refused = true;
        return result;
    }
    // The settings are copied out as texts before planFeeReceiptImport runs further queries
    // through the same `query`.
    const std::optional<FeeReceiptSettings> settings = feeReceiptSettings(*parameters, state.VALIH);
    if (!settings) {
        busy.reset();
        gui::MsgStop(QStringLiteral("La empresa no tiene parámetros (zep_var): no se importó nada."));
        result.refused = true;
        return result;
    }
    const FeeReceiptPlan plan = planFeeReceiptImport(receipts.receipts, *settings, query);
    QStringList refusals;
    for (const FeeReceiptSkipped& refused : receipts.refused)
        refusals << feeReceiptRefusal(refused);
    refusals << plan.refusals;
    // One refused line or one refusal of the plan stops the whole file, while skipped lines do
    // not. When a query failed and no refusal was gathered, this function shows no message of its
    // own.
    if (plan.failed || !refusals.isEmpty()) {
        busy.reset();
        if (!refusals.isEmpty())
            gui::MsgStop(QStringLiteral("No se importó ningún recibo por honorarios:\n") +
                         refusals.join(u'\n'));
        result.refused = true;
        result.notPosted = refusals;
        return result;
    }

    // Lines and receipts in the order of the file, each line's message as it comes.
    auto skipped = receipts.skipped.begin();
    const auto skipUpTo = [&](int line) {
        for (; skipped != receipts.skipped.end() && skipped->line < line; ++skipped) {
            const QString alert = feeReceiptSkipAlert(*skipped);
            if (!alert.isEmpty())
                gui::MsgAlert(alert);
            result.notPosted << QStringLiteral("Línea %1, RH %2: %3")
                                    .arg(skipped->line)
                                    .arg(skipped->numero, feeReceiptSkipReason(*skipped));
        }
    };
    const std::shared_ptr<sql::Connection> books = data::companyConnection();
    for (auto next = plan.receipts.begin(); next != plan.receipts.end(); ++next) {
        const PlannedReceipt& planned = *next;
        skipUpTo(planned.receipt.line);
        // The rate is put in the shared state before posting::IV is called, and changes with each
        // receipt.
        state.NTC = planned.rate;
        const posting::PostingResult posted =
            posting::IV(feeReceiptVoucher(planned.receipt, *settings, planned.rate));
        if (!posted.ok) {
            // The connection was lost at the commit and the books could not be read again: the receipt may
            // be in them, and is never told as not posted.
            const int unknown = posted.unknown ? posted.number : 0;
            if (unknown > 0)
                result.unconfirmed << feeReceiptUnconfirmed(planned.receipt, unknown);
            else
                result.notPosted << QStringLiteral("Línea %1, RH %2: no se pudo registrar: %3")
                                        .arg(planned.receipt.line)
                                        .arg(planned.receipt.numero, posted.message);
            if (posted.error.repeats()) {
                // No room, no connection, no rights: every receipt after this one would fail the same way.
                result.stopped = true;
                // The failed receipt itself is not counted: with five planned and the third
                // failing, the distance is 3 and two are untried.
                result.untried = static_cast<int>(std::distance(next, plan.receipts.end()) - 1);
                busy.reset();
                gui::MsgStop(
                    posted.message + QStringLiteral("\n\n") +
                    feeReceiptStopMessage({result.vouchers, planned.receipt, unknown, result.untried}));
                break;
            }
            // The fault concerns this receipt alone, so its message is shown, with the refused
            // values if there are any to show, and the loop goes on with the next one.
            gui::MsgStop(posted.message);
            if (const QString values = books ? posting::refusedValuesShown(*books, posted) : QString();
                !values.isEmpty())
                gui::MsgAlert(values);
            continue;
        }
        if (!posted.message.isEmpty()) // posted, though the answer to its commit was lost: say so
            gui::MsgInfo(posted.message);
        result.vouchers << posted.number;
        if (!posted.rowsLeftOut.empty()) // the voucher's one required row: its issuer as a partner
            result.issuersNotAdded << feeReceiptIssuerNotAdded(planned.receipt, posted.number);
    }
    // The largest int lies past the line numbers, so this tells the skipped lines after the last
    // receipt. After a stop they are left out.
    if (!result.stopped)
        skipUpTo(std::numeric_limits<int>::max());
    busy.reset();
    gui::MsgAlert(QStringLiteral("Proceso terminado"));
    gui::MsgInfo(feeReceiptSummary(result));
    return result;
}

} // namespace tandoril::services
