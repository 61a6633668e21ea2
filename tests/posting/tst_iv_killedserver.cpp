// Voucher posting when the books' server really dies in the middle of a voucher: once the server is back,
// the books hold nothing of the voucher, and every month total and partner balance is still what the lines
// add up to.

#include "posting/failingconnection.h"
#include "posting/iv.h"
#include "posting/postingbooks.h"
#include "support/printers.h"
#include "support/privateserver.h"

#include <gtest/gtest.h>

using namespace tandoril;
using namespace tandoril::posting;
using tandoril::testing::bookMismatches;
using tandoril::testing::bookRows;
using tandoril::testing::FailingConnection;
using tandoril::testing::sampleContext;
using tandoril::testing::sampleVoucher;

TEST(PostingOnAKilledServer, NothingOfTheVoucherSurvivesTheServersDeath) {
    tandoril::testing::PrivateServer server;
    ASSERT_TRUE(server.start());
    const auto open = [&] { return sql::open(server.options(QStringLiteral("books"))).connection; };
    {
        auto root = sql::open(server.options()).connection;
        ASSERT_TRUE(root);
        ASSERT_TRUE(root->execute(QStringLiteral("CREATE DATABASE books")).ok);
    }
    std::shared_ptr<sql::Connection> books = open();
    ASSERT_TRUE(books);
    QString failure;
    ASSERT_TRUE(tandoril::testing::writePostingBooks(*books, &failure)) << qPrintable(failure);
    PostingContext context = sampleContext();

    using Action = std::function<PostingResult(sql::Connection&, PostingContext&)>;
    const std::pair<const char*, Action> actions[] = {
        {"post", [](sql::Connection& c, PostingContext& p) { return postVoucher(c, p, sampleVoucher()); }},
        {"delete", [](sql::Connection& c, PostingContext& p) { return deleteVoucher(c, p, "06", 1); }},
    };
    ASSERT_TRUE(postVoucher(*books, context, sampleVoucher()).ok);
    for (const auto& [name, action] : actions) {
        SCOPED_TRACE(name);
        // How many steps the action takes, on a copy of the voucher that is then taken out again.
        FailingConnection counting(books, 0);
        PostingContext dry = context;
        const PostingResult counted = action(counting, dry);
        ASSERT_TRUE(counted.ok) << qPrintable(counted.message);
        if (counted.number > 1)
            ASSERT_TRUE(deleteVoucher(*books, dry, "06", counted.number).ok);
        else
            ASSERT_TRUE(postVoucher(*books, dry, sampleVoucher("06", 1)).ok);
        const QStringList before = bookRows(*books);

        FailingConnection dying(books, counting.steps() / 2);
        dying.onFailure([&] { server.kill(); });
        const PostingResult result = action(dying, context);
        EXPECT_FALSE(result.ok);
        EXPECT_FALSE(result.message.isEmpty());

        ASSERT_TRUE(server.restart());
        books = open();
        ASSERT_TRUE(books);
        EXPECT_EQ(bookRows(*books), before);
        EXPECT_EQ(bookMismatches(*books), QStringList());
    }
}
