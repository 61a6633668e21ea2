// The colour dialog offscreen: colours take effect when picked, a cancelled chooser keeps the colour, a
// restore of the defaults outlives "Cancelar", a bad height is refused, and what opens afterwards takes the
// colours and font.

#include "appstate/appstate.h"
#include "masters/colordialog.h"
#include "masters/u_color.h"
#include "output/brwbtnbar.h"
#include "platform/gui/color.h"
#include "platform/gui/filterfield.h"
#include "platform/gui/gridcolumn.h"
#include "support/appstatescope.h"
#include "support/printers.h"
#include "support/recordingpresenter.h"

#include <gtest/gtest.h>

using namespace tandoril;
using namespace tandoril::masters;
using namespace tandoril::testing;

namespace {

class ColorDialog : public ::testing::Test {
protected:
    void SetUp() override { guiApp(); }
    AppStateScope m_appState{AppStateScope::Fresh}; // no company: a statement sent would show an error
    RecordingPresenter m_presenter;
    gui::ScopedPresenter m_scoped{m_presenter};
};

TEST_F(ColorDialog, PickedColoursTakeEffectAtOnceAndCancelKeepsThem) {
    AppState& state = appState();
    QColor afterCancelledChooser, afterPick;
    inColorDialog(
        [&](QDialog& dialog) {
            pickColor(dialog, "4009", QColor()); // "Linea 2", chooser cancelled
            afterCancelledChooser = swatchColor(dialog, 7);
            pickColor(dialog, "4006", QColor(1, 2, 3)); // window background
            afterPick = swatchColor(dialog, 4);
        },
        "112");
    EXPECT_FALSE(U_COLOR());
    EXPECT_EQ(state.WCOLOR7, 16118984);
    EXPECT_EQ(afterCancelledChooser, gui::windowsColor(16118984));
    EXPECT_EQ(state.WCOLOR4, colorNumber(1, 2, 3));
    EXPECT_EQ(afterPick, QColor(1, 2, 3));
    EXPECT_TRUE(m_presenter.shown.empty()); // nothing was sent to the books

    // What opens afterwards is drawn in them.
    EXPECT_EQ(output::windowStyle().grid.background, colorNumber(1, 2, 3));
}

TEST_F(ColorDialog, RestoredDefaultsOutliveCancel) {
    AppState& state = appState();
    state.WCOLOR1 = 255;
    state.WCOLOR6 = 65280;
    state.CVARL01 = -30;
    state.OFONTL = {"Calibri", -30, false};
    QString heightShown;
    QColor swatch6;
    inColorDialog(
        [&](QDialog& dialog) {
            dialog.findChild<QPushButton*>("4010")->click();
            heightShown = dialog.findChild<QLineEdit*>("4011")->text();
            swatch6 = swatchColor(dialog, 6);
        },
        "112");
    EXPECT_FALSE(U_COLOR());
    EXPECT_EQ(state.WCOLOR1, 8388608);
    EXPECT_EQ(state.WCOLOR6, 16119025);
    EXPECT_EQ(state.CVARL01, -16);
    EXPECT_EQ(state.OFONTL.height, -16);
    EXPECT_EQ(heightShown, "-16");
    EXPECT_EQ(swatch6, gui::windowsColor(16119025));
    EXPECT_TRUE(m_presenter.shown.empty());
}

TEST_F(ColorDialog, HeightThatIsNoNumberIsRefused) {
    bool stillOpen = false;
    inColorDialog(
        [&](QDialog& dialog) {
            dialog.findChild<QLineEdit*>("4011")->setText("-");
            dialog.findChild<QPushButton*>("111")->click();
            stillOpen = dialog.isVisible();
        },
        "112");
    EXPECT_FALSE(U_COLOR());
    EXPECT_TRUE(stillOpen);
    ASSERT_EQ(m_presenter.shown.size(), 1);
    EXPECT_EQ(appState().CVARL01, -16);
}

} // namespace
