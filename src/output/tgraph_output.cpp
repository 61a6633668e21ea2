// The chart's output to a bitmap file and the clipboard, and its right-click menu.
#include "output/tgraph.h"

#include "platform/gui/msgbox.h"

#include <QAction>
#include <QClipboard>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QMenu>
#include <QPixmap>

namespace tandoril::output {

bool TGraph::Save2Bmp(const QString& fileName) {
    grab().toImage().save(fileName, "BMP");
    return QFileInfo::exists(fileName);
}

void TGraph::Copy2ClipBoard() {
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->setImage(grab().toImage());
    // An nLanguage of 2 selects the Spanish texts and any other value the English ones, as in the
    // menu and the background dialog.
    if (nLanguage == 2)
        gui::MsgInfo(QStringLiteral("La imagen ha sido enviada al portapapeles."),
                     QStringLiteral("Información"));
    else
        gui::MsgInfo(QStringLiteral("Graph image on clipboard."), QStringLiteral("Info"));
}

void TGraph::PopMenu(int row, int column) {
    // The menu is built afresh for each call, so its check marks show the current settings, and it
    // is destroyed after exec returns. The arguments come as row and column, while QPoint wants x
    // first.
    const std::unique_ptr<QMenu> menu = makePopMenu();
    menu->exec(mapToGlobal(QPoint(column, row)));
}

// Builds the menu without showing it. The caller owns it although the chart is also its Qt parent;
// deleting it detaches it from the parent, so it is not deleted twice, provided it goes before the
// chart does.
std::unique_ptr<QMenu> TGraph::makePopMenu() {
    const bool spanish = nLanguage == 2;
    const auto text = [spanish](const char* english, const char* castellano) {
        return QString::fromUtf8(spanish ? castellano : english);
    };
    const bool pie = nType == Pie;
    // Building the menu for a point chart also switches the borders off for good, and the border
    // entry is not offered for that type.
    if (nType == Points)
        lBorders = false;

    auto menu = std::make_unique<QMenu>(this);
    // One helper serves every flag through a pointer to member. The slot flips the flag itself
    // rather than reading the action's state, and captures the pointer by value because it runs
    // after this helper has returned.
    const auto toggle = [this](QMenu* parent, const QString& caption, bool TGraph::*member) {
        QAction* action = parent->addAction(caption);
        action->setCheckable(true);
        action->setChecked(this->*member);
        connect(action, &QAction::triggered, this, [this, member] {
            this->*member = !(this->*member);
            update();
        });
    };

    menu->addSeparator();
    if (lSelView) {
        QMenu* view = menu->addMenu(text("&View", "&Ver"));
        toggle(view, text("&3D", "&3D"), &TGraph::l3D);
        toggle(view, text("&Titles", "&Títulos"), &TGraph::lTitle);
        // A pie gets no entries for axis labels or grids.
        if (!pie) {
            toggle(view, text("&X Values", "Valores en &X"), &TGraph::lxVal);
            toggle(view, text("&Y Labels", "Etiquetas en &Y"), &TGraph::lyVal);
        }
        toggle(view, text("&Legends", "&Leyendas"), &TGraph::lLegends);
        toggle(view, text("&Values", "&Valores"), &TGraph::lViewVal);
        if (!pie) {
            toggle(view, text("X &Grid", "&Rejilla en X"), &TGraph::lxGrid);
            toggle(view, text("Y G&rid", "Re&jilla en Y"), &TGraph::lyGrid);
        }
        if (nType != Points)
            toggle(view, text("&Bar border", "&Bordes"), &TGraph::lBorders);
        if (nType == Bars || nType == Lines)
            toggle(view, text("&Degrade", "&Degradado"), &TGraph::lDegrade);
    }

    QMenu* types = menu->addMenu(text("Graph &Type", "Gráfica &tipo"));
    // value(0) yields an empty default when there is no data, so the line and point types are then
    // disabled, as they are for a single point.
    const bool severalPoints = aData.value(0).size() > 1;
    const auto typeItem = [&](const QString& caption, int type, bool enabled) {
        QAction* action = types->addAction(caption);
        action->setCheckable(true);
        action->setChecked(nType == type);
        action->setEnabled(enabled);
        // The type is copied into the slot, since the helper's argument is gone by the time the
        // entry is chosen.
        connect(action, &QAction::triggered, this, [this, type] {
            nType = type;
            update();
        });
    };
    typeItem(text("&Bar", "&Barras"), Bars, true);
    typeItem(text("&Line", "&Líneas"), Lines, severalPoints);
    typeItem(text("&Point", "&Puntos"), Points, severalPoints);
    typeItem(text("P&ie", "P&ie"), Pie, true);

    if (lSelBack) {
        QMenu* back = menu->addMenu(text("&Background", "Imagen de &fondo"));
        // A name whose file no longer exists counts as no background, so Select is ticked instead
        // of Remove; cBitmap itself stays as it was.
        const bool hasBitmap = !cBitmap.isEmpty() && QFileInfo::exists(cBitmap);
        QAction* select = back->addAction(text("&Select", "&Selecionar"));
        select->setCheckable(true);
        select->setChecked(!hasBitmap);
        // The file dialog opens once the menu has closed.
        connect(select, &QAction::triggered, this, &TGraph::chooseBackground, Qt::QueuedConnection);
        QAction* remove = back->addAction(text("&Remove", "&Remover"));
        remove->setCheckable(true);
        remove->setChecked(hasBitmap);
        // Only the stored name is cleared; the image file is left alone.
        connect(remove, &QAction::triggered, this, [this] {
            cBitmap.clear();
            update();
        });
        menu->addSeparator();
    }
    QAction* copy = menu->addAction(text("&Copy", "&Copiar"));
    // Queued like the background dialog, so that the message box does not open from within the
    // menu's own signal.
    connect(copy, &QAction::triggered, this, &TGraph::Copy2ClipBoard, Qt::QueuedConnection);
    menu->addSeparator();
    return menu;
}

void TGraph::chooseBackground() {
    const bool spanish = nLanguage == 2;
    const QString file = QFileDialog::getOpenFileName(this,
                                                      spanish ? QStringLiteral("Seleccione imagen de fondo")
                                                              : QStringLiteral("Select background image"),
                                                      QString(), QStringLiteral("Bitmaps (*.bmp)"));
    // Cancelling the dialog gives an empty name and keeps the present background. Otherwise only
    // the path is stored, and update() schedules the repaint.
    if (file.isEmpty())
        return;
    cBitmap = file;
    update();
}

} // namespace tandoril::output
