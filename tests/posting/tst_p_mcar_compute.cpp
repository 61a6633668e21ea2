// The portfolio maintenance's status list: a line opens on its own status, and one whose status is blank
// or not in the list keeps it unless another is picked; the update writes the picked status alone.
#include "posting/p_mcar_compute.h"

#include "support/printers.h"

#include <gtest/gtest.h>

using namespace tandoril;
using namespace tandoril::posting;

TEST(PortfolioStates, ALineOpensOnItsOwnStatusAndKeepsOneTheListLacks) {
    const QStringList states = portfolioStates();
    ASSERT_EQ(states.size(), 7);
    struct Case {
        const char* status;
        QString first; // the list's first entry
        int size, entry;
        const char* stored; // what the entry the list opens on stores
    };
    const Case cases[] = {
        {" ", QString(), 8, 1, " "}, {"", QString(), 8, 1, " "},   {"1", states[0], 7, 1, "1"},
        {"5", states[0], 7, 5, "5"}, {"7 ", states[0], 7, 7, "7"}, {"9", QStringLiteral("9"), 8, 1, "9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        const QString status = QString::fromLatin1(c.status);
        const QStringList choices = portfolioChoices(status);
        EXPECT_EQ(choices.size(), c.size);
        EXPECT_EQ(choices.first(), c.first);
        EXPECT_EQ(choices.last(), states.last());
        const int entry = portfolioStateEntry(status);
        EXPECT_EQ(entry, c.entry);
        const std::optional<sql::Statement> update = portfolioUpdate(
            QStringLiteral("K1"), choices.at(entry - 1), QDate(2024, 4, 30), QStringLiteral("G"));
        ASSERT_TRUE(update);
        EXPECT_EQ(update->params.value(0).toString(), QString::fromLatin1(c.stored));
    }
}
