// The working month: month names, the change of month with its closing flag and next voucher key read
// from the books, and the company data dialog that stores only on "Grabar".
#include "startup/companydata.h"
#include "startup/period.h"

#include "appstate/appstate.h"
#include "data/csql.h"
#include "platform/xbase/workspace.h"
#include "startup/creaemp.h"
#include "support/application.h"
#include "support/democompany.h"
#include "support/recordingpresenter.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

using namespace tandoril;

TEST(Period, MonthNames) {
    struct Case {
        const char* code;
        const char* name;
    };
    for (const Case& c : {Case{"00", "APERTURA "}, Case{"01", "ENERO    "}, Case{"09", "SETIEMBRE"},
                          Case{"12", "DICIEMBRE"}, Case{"13", "DICIEMBRE"}}) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(monthName(c.code), QString(c.name));
    }
    for (const char* bad : {"14", "1", "", "ab", "-1"})
        EXPECT_FALSE(monthName(bad).has_value()) << bad;
    appState().MES = "JULIO    ";
    NMES("99");
    EXPECT_EQ(appState().MES, "JULIO    ");
}

TEST(Period, NextVoucherKeyNeverRepeats) {
    struct Case {
        const char* highest;
        std::optional<QString> key;
    };
    for (const Case& c :
         {Case{"", "DEMO 07200000"}, Case{"000041", "DEMO 07200000"}, Case{"199999", "DEMO 07200000"},
          Case{"200000", "DEMO 07200001"}, Case{"512345", "DEMO 07512346"}, Case{"999998", "DEMO 07999999"},
          Case{"999999", std::nullopt}}) {
        SCOPED_TRACE(c.highest);
        EXPECT_EQ(nextVoucherKey("DEMO ", "07", c.highest), c.key);
    }
}

class PeriodOnBooks : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(books.connection) << books.error.description.toStdString();
        appState().OCOMANDO = books.connection;
        appState().W_MYSQL = false;
        appState().W_USER = "DEMO ";
    }
    void TearDown() override { appState().OCOMANDO.reset(); }
    tandoril::testing::DemoFileCompany books;
    tandoril::testing::RecordingPresenter boxes;
    gui::ScopedPresenter scoped{boxes};
};

TEST_F(PeriodOnBooks, ChangingTheMonthReadsItsFlagAndNextKey) {
    ASSERT_TRUE(data::CSQL("insert into zep_vou (mtv, mesv, umtv, cmtv) values (?, ?, ?, ?)",
                           {"DEMO 03200041", "03", "DEMO ", "200041"}));
    appState().FLAGXMES = "SNNSNNNNNNNNNN";
    for (const bool splitKey : {false, true}) {
        SCOPED_TRACE(splitKey);
        appState().NMTV = splitKey;
        setWorkingMonth(3);
        EXPECT_EQ(appState().W_MMES, "03");
        EXPECT_EQ(appState().W_MES, 3);
        EXPECT_EQ(appState().MES, "MARZO    ");
        EXPECT_EQ(appState().FLAGMES, "S");
        EXPECT_EQ(appState().ZEP_MTV, "DEMO 03200042");
    }
    setWorkingMonth(0);
    EXPECT_EQ(appState().MES, "APERTURA ");
    EXPECT_EQ(appState().FLAGMES, "S");
    EXPECT_EQ(appState().ZEP_MTV, "DEMO 00200000");
    EXPECT_TRUE(boxes.shown.isEmpty());
}

TEST_F(PeriodOnBooks, CompanyDataIsStoredOnlyOnSave) {
    tandoril::testing::guiApp();
    CompanyData original = CompanyData::fromAppState();
    original.name = "ANTES";
    original.toAppState();

    const auto answer = [](const char* button) {
        QTimer::singleShot(0, [button] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            dialog->findChild<QLineEdit*>("187")->setText("NUEVA EMPRESA S.A.C.");
            dialog->findChild<QLineEdit*>("178")->setText("2025");
            dialog->findChild<QPushButton*>(button)->click();
        });
    };
    answer("112");
    U_EMP();
    EXPECT_EQ(appState().NOMCIA, "ANTES");

    answer("111");
    U_EMP();
    EXPECT_EQ(appState().NOMCIA, "NUEVA EMPRESA S.A.C.");
    EXPECT_EQ(appState().NOMCIA4, "2025");
    ASSERT_TRUE(data::CSQL("SELECT var1, var5 FROM zep_var"));
    EXPECT_EQ(appState().ODBF.Fields("var1").textOr("").trimmed(), "NUEVA EMPRESA S.A.C.");
    EXPECT_EQ(appState().ODBF.Fields("var5").textOr("").trimmed(), "2025");
}

TEST(CompanyListSearch, SeekpcMatchesTheTextPaddedToElevenCharacters) {
    QTemporaryDir dir;
    CREAEMP(dir.path());
    xbase::Workspace& ws = xbase::Workspace::instance();
    xbase::WorkArea& emp = ws.use(dir.filePath("empresa.zep"), "emp");
    for (const char* des : {"ABCD", "ABC", "XYZ"}) {
        emp.tryAppend();
        emp.setText("des", des);
    }
    EXPECT_TRUE(SEEKPC("ABC"));
    EXPECT_EQ(emp.text("des").trimmed(), "ABC");
    EXPECT_FALSE(SEEKPC("AB"));
    EXPECT_TRUE(emp.eof());
    EXPECT_TRUE(ws.softSeek());
    ws.setSoftSeek(false);
    ws.closeAll();
}

} // namespace
