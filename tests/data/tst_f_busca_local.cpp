// The existence checks on local tables of the work folder.

#include "appstate/appstate.h"
#include "data/f_busca.h"
#include "platform/xbase/workspace.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tandoril;
using namespace tandoril::data;

// F_BUSCA2 is given a table's name and looks for it in the work folder; F_BUSCA3 is given the
// alias of a table already open and seeks through its index.
TEST(LocalExistenceChecks, SearchesATableOfTheWorkFolderAndSeeksAnOpenOne) {
    QTemporaryDir dir;
    // F_BUSCA2 gets no path, so the work folder has to be set before the first call.
    appState().TMPRUTA = dir.path();
    xbase::Workspace& workspace = xbase::Workspace::instance();
    const QString path = dir.filePath(QStringLiteral("zep_cc.dbf"));
    workspace.createTable(path, {{QStringLiteral("codigo"), xbase::FieldType::Character, 10, 0},
                                 {QStringLiteral("nom"), xbase::FieldType::Character, 20, 0}});
    xbase::WorkArea& cc = workspace.use(path, QStringLiteral("cc"));
    // The codes go in unsorted, and "01" is also the beginning of "0101", so order and prefixes
    // both matter.
    for (const char* code : {"0201", "01", "0101"}) {
        ASSERT_TRUE(cc.tryAppend());
        cc.setText("codigo", QString::fromLatin1(code));
        cc.setText("nom", QStringLiteral("UNIDAD"));
    }
    cc.createIndex(dir.filePath(QStringLiteral("zep_cc")), QStringLiteral("codigo"));
    cc.flush();

    EXPECT_TRUE(F_BUSCA2(QStringLiteral("zep_cc"), QStringLiteral("codigo"), QStringLiteral("0101")));
    EXPECT_TRUE(F_BUSCA2(QStringLiteral("zep_cc"), QStringLiteral("codigo"), QStringLiteral("02"))); // prefix
    EXPECT_FALSE(F_BUSCA2(QStringLiteral("zep_cc"), QStringLiteral("codigo"), QStringLiteral("03")));
    EXPECT_FALSE(F_BUSCA2(QStringLiteral("no_existe"), QStringLiteral("codigo"), QStringLiteral("01")));
    // The search must leave nothing open under "tmp" and keep cc as the selected area, even after
    // the table that does not exist.
    EXPECT_EQ(workspace.find(u"tmp"), nullptr);
    ASSERT_NE(workspace.current(), nullptr);
    EXPECT_EQ(workspace.current()->alias(), QStringLiteral("cc"));

    // With no area selected, cc can only become current through F_BUSCA3 itself.
    workspace.selectNone();
    EXPECT_TRUE(F_BUSCA3(QStringLiteral("cc"), 1, QStringLiteral("0101")));
    EXPECT_EQ(workspace.current()->alias(), QStringLiteral("cc"));
    EXPECT_EQ(cc.text("codigo").trimmed(), QStringLiteral("0101"));
    EXPECT_FALSE(F_BUSCA3(QStringLiteral("cc"), 1, QStringLiteral("0300")));
    // A failed seek leaves the table at its end, not on the record found before.
    EXPECT_TRUE(cc.eof());
    EXPECT_FALSE(F_BUSCA3(QStringLiteral("nadie"), 1, QStringLiteral("01")));
    // The tables are closed while their folder still exists; dir removes it on leaving the test.
    workspace.closeAll();
}
