// screens/tests/home_page_test.cpp — Home's line under the title follows the library and the
// promotion's line the prices shown: a table of what the services hold, and the page step over the
// generated project with real store services.
#include <gtest/gtest.h>

#include "screens/home_page.h"
#include "screens/tests/purchase_fixture.h"
#include "shell/services/catalog.h"

namespace morlo::screens {
namespace {

using testing::PurchaseWorld;

struct LinesCase {
  const char* name;
  HomeFacts facts;
  std::string_view sub;
  std::string_view promo;
};

// GoogleTest finds this by the argument's namespace, so it has to stay beside the struct. It makes
// a failing case print its name instead of raw bytes.
void PrintTo(const LinesCase& c, std::ostream* os) { *os << c.name; }

class HomeLinesTest : public ::testing::TestWithParam<LinesCase> {};

TEST_P(HomeLinesTest, FollowTheLibraryAndThePrices) {
  const LinesCase& c = GetParam();
  const HomeLines lines = home_lines(c.facts);
  EXPECT_EQ(lines.sub, c.sub);
  EXPECT_EQ(lines.promo, c.promo);
}

// Prices are in cents and the lowest one counts wherever it stands: {799, 299} gives $2.99. Whole
// dollars drop the decimals, so 500 reads "$5". A free game beside a priced one mentions both,
// while all zeros or no prices at all give the free line.
INSTANTIATE_TEST_SUITE_P(
    Table, HomeLinesTest,
    ::testing::Values(
        LinesCase{"EmptyLibraryPricedCatalog", {false, {499, 799}}, HOME_EMPTY_LIBRARY_LINE,
                  "Games from $4.99, made for friends"},
        LinesCase{"OwnedGamePricedCatalog", {true, {799, 299}}, HOME_RESUME_LINE, "Games from $2.99, made for friends"},
        LinesCase{"FreeCatalog", {true, {0, 0}}, HOME_RESUME_LINE, HOME_FREE_PROMO},
        LinesCase{"EmptyLibraryFreeCatalog", {false, {0, 0}}, HOME_EMPTY_LIBRARY_LINE, HOME_FREE_PROMO},
        LinesCase{"OneFreeOnePriced", {false, {0, 500}}, HOME_EMPTY_LIBRARY_LINE, "Free games, and more from $5"},
        LinesCase{"NoGamesPriced", {false, {}}, HOME_EMPTY_LIBRARY_LINE, HOME_FREE_PROMO}),
    [](const ::testing::TestParamInfo<LinesCase>& info) { return std::string(info.param.name); });

TEST(HomePageTest, TheLinesChangeOnlyOnHomeAndFollowAPurchase) {
  PurchaseWorld w;  // both games at $4.99, nothing owned
  HomePage home({.accounts = &w.svc->profile.accounts, .catalog = &w.svc->catalog, .flags = &w.svc->flags});
  // Kept before the first step runs, so the Store check compares with the text the project came
  // with.
  const std::string authored = w.obj(OBJ_HOME_SUB).text;
  w.sign_in();
  w.show({"Store"});
  home.apply(w.pr());
  EXPECT_EQ(w.obj(OBJ_HOME_SUB).text, authored) << "another page's step wrote Home's line";

  w.show({HOME_CONDITION});
  home.apply(w.pr());
  EXPECT_EQ(w.obj(OBJ_HOME_SUB).text, HOME_EMPTY_LIBRARY_LINE);
  EXPECT_EQ(w.obj(OBJ_HOME_PROMO_SUB).text, "Games from $4.99, made for friends");

  // The page is not shown again after the purchase; the next apply alone has to notice the new
  // game. Only the library's line changes, because owning a game does not alter what the catalog
  // asks for it.
  ASSERT_TRUE(w.svc->catalog.mock_purchase(services::TAVLO_ID).ok);
  home.apply(w.pr());
  EXPECT_EQ(w.obj(OBJ_HOME_SUB).text, HOME_RESUME_LINE);
  EXPECT_EQ(w.obj(OBJ_HOME_PROMO_SUB).text, "Games from $4.99, made for friends") << "the catalog's prices stay";
}

}  // namespace
}  // namespace morlo::screens
