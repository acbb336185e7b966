// shell/services/tests/referrals_test.cpp — resolving referral codes and crediting commissions.
#include "shell/services/referrals.h"

#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "shell/services/accounts.h"
#include "shell/services/tests/service_fixture.h"

namespace morlo::services {
namespace {

using morlo::testing::read_text;
using morlo::testing::write_text;
using test::TestWorld;

// Members are built in the order they are declared: the context comes from the world, the store
// from the context, and the referrals from both. Reordering these lines would hand a constructor
// something not yet built. Googletest makes a new fixture object for each test, so accounts and
// partner files do not carry over.
class ReferralsTest : public ::testing::Test {
 protected:
  TestWorld world;
  Context context = world.context();
  LocalStateStore store{context};
  Referrals referrals{context, store};

  // Writes the account straight into the state, bypassing registration, so it holds just the given
  // fields plus its username. Adding the same key twice replaces the earlier entry whole.
  void add_user(const std::string& key, Json fields) {
    store.update([&](Json& state) {
      if (!state.contains("_local_users")) state["_local_users"] = Json::object();
      fields["username"] = key;
      state["_local_users"][key] = fields;
    });
  }
  Json user(const std::string& key) { return store.load()["_local_users"][key]; }
  void write_partners(const std::string& text) { write_text(world.shell_dir() / "referral_partners.json", text); }
};

// A price and the 20% expected from it, to the nearest cent: 999 gives 199.8, so 200; 2 gives 0.4,
// so 0; 3 gives 0.6, so 1. A fifth of a whole number of cents never ends in exactly half a cent,
// so no tie rule is needed. A negative price earns 0, not a negative commission.
struct CentsCase {
  long long price;
  long long commission;
};

class CommissionTest : public ::testing::TestWithParam<CentsCase> {};

TEST_P(CommissionTest, TwentyPercentRoundedToCent) { EXPECT_EQ(commission_cents(GetParam().price), GetParam().commission); }

INSTANTIATE_TEST_SUITE_P(Cases, CommissionTest,
                         ::testing::Values(CentsCase{999, 200}, CentsCase{2, 0}, CentsCase{3, 1}, CentsCase{0, 0},
                                           CentsCase{-500, 0}, CentsCase{1499, 300}, CentsCase{7, 1}, CentsCase{8, 2}));

TEST_F(ReferralsTest, EmptyCodeMeansNoReferrer) {
  // A blank code counts as success with an empty result, so callers must look at the code as well
  // as ok before treating someone as referred.
  ReferralResolution result = referrals.resolve_referrer("   ", "ann");
  EXPECT_TRUE(result.ok);
  EXPECT_EQ(result.code, "");
}

TEST_F(ReferralsTest, PartnerCodeTypedLooselyResolvesToItsCapitals) {
  // The row with a blank code is dropped, leaving one partner. Matching ignores case, spaces and
  // hyphens, as the typed text has its hyphen in another place; the answer is the file's own
  // spelling, trimmed and in capitals.
  write_partners(R"({"note": "x", "partners": [{"code": "  "}, {"code": " Spring-Sale24 ", "earned_cents": 5}]})");
  ReferralResolution result = referrals.resolve_referrer("spring sale-24", "ann");
  EXPECT_TRUE(result.ok);
  EXPECT_EQ(result.code, "SPRING-SALE24");
  EXPECT_EQ(referrals.load_partners().size(), 1u);
}

TEST_F(ReferralsTest, BareListPartnersFileIsRead) {
  // The list may stand alone without the surrounding object. Entries that are not objects or have
  // no code are skipped one by one, and the good row still loads.
  write_partners(R"([{"code": "STREAMER"}, "junk", {"nocode": 1}])");
  EXPECT_EQ(referrals.load_partners().size(), 1u);
  EXPECT_EQ(referrals.resolve_referrer("streamer", "").code, "STREAMER");
}

TEST_F(ReferralsTest, OwnNameOrOwnFriendCodeIsRefused) {
  add_user("cool_guy", {{"friend_code", "AB12-CD34"}});
  EXPECT_EQ(referrals.resolve_referrer("COOL_GUY", "cool_guy").message, "Can't use your own referral code.");
  // Underscores are ignored too, so leaving one out does not get a user past the check on their
  // own name.
  EXPECT_EQ(referrals.resolve_referrer("coolguy", "cool_guy").message, "Can't use your own referral code.");
  EXPECT_EQ(referrals.resolve_referrer("ab12cd34", "cool_guy").message, "Can't use your own referral code.");
}

TEST_F(ReferralsTest, OtherUsersFriendCodeResolvesToTheirName) {
  add_user("mia", {{"friend_code", "AB12-CD34"}});
  // The answer is the account's key, not the friend code that was typed, which lets crediting find
  // the account later. A part of a name, such as "mi" below, does not match.
  ReferralResolution result = referrals.resolve_referrer(" ab12-cd34 ", "ann");
  EXPECT_TRUE(result.ok);
  EXPECT_EQ(result.code, "mia");
  EXPECT_EQ(referrals.resolve_referrer("MIA", "ann").code, "mia");
  EXPECT_EQ(referrals.resolve_referrer("mi", "ann").message, "Unknown referral code.");
}

TEST_F(ReferralsTest, RegistrationStoresResolvedReferrer) {
  add_user("mia", {{"friend_code", "AB12-CD34"}});
  ApiClient api(context, store);
  Accounts accounts(context, store, api, referrals, {.password_cost = minimum_password_cost()});
  OpResult result = accounts.register_account(RegisterForm{.username = "ann", .password = "pass1",
                                                           .email = "ann@mail.com", .display_name = "Ann",
                                                           .referral_code = "ab12cd34"});
  ASSERT_TRUE(result.ok) << result.message;
  // The typed friend code is replaced by the username it resolves to before the account is saved,
  // and the signed-in user shows the same value.
  EXPECT_EQ(user("ann")["referred_by"], "mia");
  EXPECT_EQ(accounts.current_user()["referred_by"], "mia");
}

TEST_F(ReferralsTest, CommissionCreditedOncePerProduct) {
  add_user("mia", {});
  // The referrer is stored in capitals here, and the buyer is passed with spaces and a capital
  // below; both must still find their lowercase accounts.
  add_user("ann", {{"referred_by", "MIA"}});
  EXPECT_EQ(referrals.credit_purchase(" Ann ", "com.local.3d-tavlo", 999), 200);
  EXPECT_EQ(user("mia")["referral_earned_cents"], 200);
  EXPECT_EQ(user("ann")["_referral_paid_products"], Json({"com.local.3d-tavlo"}));
  // The product list on the buyer's account is what stops a second payment: the same product pays
  // 0, while another one adds 300 to the 200 already earned.
  EXPECT_EQ(referrals.credit_purchase("ann", "com.local.3d-tavlo", 999), 0);
  EXPECT_EQ(user("mia")["referral_earned_cents"], 200);
  EXPECT_EQ(referrals.credit_purchase("ann", "com.local.3d-stakkor", 1499), 300);
  EXPECT_EQ(user("mia")["referral_earned_cents"], 500);
}

TEST_F(ReferralsTest, TinyPriceCreditsNothingAndDoesNotMarkProduct) {
  add_user("mia", {});
  add_user("ann", {{"referred_by", "mia"}});
  // A fifth of 2 cents rounds to 0. Were the product marked here, the later purchase at 10 cents
  // would be refused instead of paying 2.
  EXPECT_EQ(referrals.credit_purchase("ann", "com.local.3d-tavlo", 2), 0);
  // The list reads as an empty array rather than null, although add_user never set it.
  EXPECT_EQ(user("ann")["_referral_paid_products"], Json::array());
  EXPECT_EQ(referrals.credit_purchase("ann", "com.local.3d-tavlo", 10), 2);
}

TEST_F(ReferralsTest, MissingReferrerCreditsNothingAndLeavesProductUnmarked) {
  add_user("ann", {{"referred_by", "ghost"}});
  // With no account or partner behind "ghost" there is nobody to pay, so the product stays open
  // for a later credit. An unknown or empty buyer likewise gives 0 instead of an error.
  EXPECT_EQ(referrals.credit_purchase("ann", "com.local.3d-tavlo", 999), 0);
  EXPECT_EQ(user("ann")["_referral_paid_products"], Json::array());
  EXPECT_EQ(referrals.credit_purchase("nobody", "com.local.3d-tavlo", 999), 0);
  EXPECT_EQ(referrals.credit_purchase("", "com.local.3d-tavlo", 999), 0);
}

TEST_F(ReferralsTest, PartnerEarnsAndNamedAccountToo) {
  write_partners(R"({"partners": [{"code": "SPRING-24", "earned_cents": 100, "username": " MIA ", "tier": "gold"}]})");
  add_user("mia", {{"referral_earned_cents", 7}});
  add_user("ann", {{"referred_by", "SPRING-24"}});
  // The partner row and the account it names each get the full 200, giving 300 and 207; the amount
  // is not split, and the return value counts it once.
  EXPECT_EQ(referrals.credit_purchase("ann", "com.local.3d-tavlo", 999), 200);
  Json file = Json::parse(read_text(world.shell_dir() / "referral_partners.json"));
  // Crediting rewrites the partners file: the note is added though the input had none, and a field
  // the code does not need, such as tier, must survive.
  EXPECT_EQ(file["note"], PARTNERS_NOTE);
  EXPECT_EQ(file["partners"][0]["earned_cents"], 300);
  EXPECT_EQ(file["partners"][0]["tier"], "gold");
  EXPECT_EQ(user("mia")["referral_earned_cents"], 207);
  EXPECT_EQ(user("ann")["_referral_paid_products"], Json({"com.local.3d-tavlo"}));
}

TEST_F(ReferralsTest, SignedInReferrerSeesNewTotalInSession) {
  add_user("mia", {{"referral_earned_cents", 50}});
  add_user("ann", {{"referred_by", "Mia"}});
  store.update([](Json& state) {
    state["session"]["logged_in"] = true;
    state["session"]["username"] = "mia";
  });
  referrals.credit_purchase("ann", "com.local.3d-tavlo", 1000);
  // The buyer is ann, yet the session belongs to mia, so crediting has to reach the session as
  // well as the stored account: 50 + 200 = 250.
  EXPECT_EQ(store.session()["referral_earned_cents"], 250);
}

constexpr long long MOST_CENTS = std::numeric_limits<long long>::max();

struct EarnedLimitCase {
  const char* name;
  const char* referred_by;  // "SPRING-24", a partner naming mia; or "mia" herself
  long long partner_earned;
  long long mia_earned;
  long long paid;
};

// ReferralsTest already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class EarnedLimitTest : public ReferralsTest, public ::testing::WithParamInterface<EarnedLimitCase> {};

// A commission that would carry a total past the 64-bit limit is refused as a whole: no total
// changes and the product stays unmarked, so nothing is half paid.
TEST_P(EarnedLimitTest, ATotalNeverWrapsPastTheLimit) {
  const EarnedLimitCase& c = GetParam();
  // The partner row is written in every case, so the cases that refer to mia directly also prove
  // that an unrelated partner's total stays put.
  write_partners(R"({"partners": [{"code": "SPRING-24", "username": "mia", "earned_cents": )" +
                 std::to_string(c.partner_earned) + "}]}");
  add_user("mia", {{"referral_earned_cents", c.mia_earned}});
  add_user("ann", {{"referred_by", c.referred_by}});
  EXPECT_EQ(referrals.credit_purchase("ann", "com.local.3d-tavlo", 1000), c.paid);
  bool by_partner = std::string(c.referred_by) == "SPRING-24";
  Json file = Json::parse(read_text(world.shell_dir() / "referral_partners.json"));
  EXPECT_EQ(file["partners"][0]["earned_cents"], c.partner_earned + (by_partner ? c.paid : 0));
  // Mia is paid on both routes, as the referrer or as the account the partner names. This sum
  // cannot overflow, because paid is 0 in the cases without room.
  EXPECT_EQ(user("mia")["referral_earned_cents"], c.mia_earned + c.paid);
  EXPECT_EQ(user("ann")["_referral_paid_products"].size(), c.paid > 0 ? 1u : 0u);
}

// Each sale at 1000 cents earns 200. A total of MOST_CENTS - 200 lands exactly on the limit and is
// paid; MOST_CENTS - 199 would go one past it and is refused. In the third case the partner has
// room but mia does not, so both totals must be checked before either is written. The names become
// test names, so they must be unique and use only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Totals, EarnedLimitTest,
    ::testing::Values(EarnedLimitCase{"partner_reaches_the_limit", "SPRING-24", MOST_CENTS - 200, 0, 200},
                      EarnedLimitCase{"partner_past_the_limit", "SPRING-24", MOST_CENTS - 199, 0, 0},
                      EarnedLimitCase{"partners_account_past_the_limit", "SPRING-24", 0, MOST_CENTS - 1, 0},
                      EarnedLimitCase{"user_reaches_the_limit", "mia", 0, MOST_CENTS - 200, 200},
                      EarnedLimitCase{"user_past_the_limit", "mia", 0, MOST_CENTS, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ReferralsTest, SavePartnersWritesNoteAndRows) {
  referrals.save_partners(Json::array({Json{{"code", "A1"}}}));
  Json file = Json::parse(read_text(world.shell_dir() / "referral_partners.json"));
  // Callers pass only the rows; the note and the enclosing object are added on saving.
  EXPECT_EQ(file, Json({{"note", PARTNERS_NOTE}, {"partners", Json::array({Json{{"code", "A1"}}})}}));
}

}  // namespace
}  // namespace morlo::services
