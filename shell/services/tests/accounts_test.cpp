// shell/services/tests/accounts_test.cpp — registration, sign-in and sign-out, locally and
// against the fake platform server.
#include "shell/services/accounts.h"

#include <regex>

#include <gtest/gtest.h>

#include "shell/services/tests/service_fixture.h"
#include "tests/support/fake_server/fake_server.h"

namespace morlo::services {
namespace {

namespace fs = std::filesystem;
using morlo::testing::FakeAccount;
using morlo::testing::FakeServer;
using morlo::testing::read_text;
using morlo::testing::write_text;
using test::TestWorld;

using Profile = test::ProfileServices;

// Exercises registration, sign-in and sign-out by calling the real services in a throwaway world
// and then reading back messages, the session and the saved state. The form helper supplies valid
// defaults, so a test spells out just the fields it is about. Tests without the online fixture run
// with local accounts, some of them seeding the store directly. The fixture tests direct the same
// services at a fake server, whose recorded requests show what was sent and whose faults show when
// local accounts may step in.
RegisterForm form(std::string username, std::string email = "ann@example.com", std::string password = "pass1",
                  std::string display = "Ann") {
  return RegisterForm{.username = std::move(username),
                      .password = std::move(password),
                      .email = std::move(email),
                      .display_name = std::move(display)};
}

// ---- The email check and the derived user name ---------------------------------------------------

struct EmailCase {
  const char* address;
  bool valid;
};

// The plain TEST further down shares this name but takes no parameter; googletest lists the
// instantiated cases separately, under the Cases prefix.
class EmailCheckTest : public ::testing::TestWithParam<EmailCase> {};

TEST_P(EmailCheckTest, AcceptsOnlyWellFormedAddresses) { EXPECT_EQ(email_valid(GetParam().address), GetParam().valid); }

INSTANTIATE_TEST_SUITE_P(
    Cases, EmailCheckTest,
    ::testing::Values(EmailCase{"a@b.co.uk", true}, EmailCase{"  First.Last+tag@Example.COM ", true},
                      EmailCase{"x@sub-d.example.io", true}, EmailCase{"o'neil!#$%&*/=?^_`{|}~-@mail.gg", true},
                      EmailCase{"a@b.xyz", false}, EmailCase{"a@@b.com", false}, EmailCase{"a@b@c.com", false},
                      EmailCase{"a..b@c.com", false}, EmailCase{".a@c.com", false}, EmailCase{"a.@c.com", false},
                      EmailCase{"a@c..com", false}, EmailCase{"a@-c.com", false}, EmailCase{"a@c-.com", false},
                      EmailCase{"a@c.com.", false}, EmailCase{"@c.com", false}, EmailCase{"a@.com", false},
                      EmailCase{"a@com", false}, EmailCase{"a b@c.com", false}, EmailCase{"", false},
                      EmailCase{"\xc3\xa9@c.com", false}));

TEST(EmailCheckTest, LongestAddressIs254Characters) {
  // The domain is 196 characters: the @, three labels of 63, two dots between them and ".com".
  // That leaves 58 for the local part. One more "a" makes 59, still a modest local part, so the
  // refusal can come from the total length alone.
  std::string domain = "@" + std::string(63, 'd') + "." + std::string(63, 'e') + "." + std::string(63, 'f') + ".com";
  std::string ok = std::string(254 - domain.size(), 'a') + domain;
  ASSERT_EQ(ok.size(), 254u);
  EXPECT_TRUE(email_valid(ok));
  EXPECT_FALSE(email_valid("a" + ok));
}

TEST(UsernameRuleTest, DerivedNameDropsPunctuationAndTurnsBlanksToUnderscores) {
  // Capitals are lowered, the inner blank becomes an underscore and the exclamation mark is
  // dropped.
  EXPECT_EQ(username_from_register("Cool Guy!"), "cool_guy");
  // Outer blanks are trimmed before blanks are replaced, so they leave no underscores at the ends.
  // Hyphens and underscores are kept.
  EXPECT_EQ(username_from_register("  Ann-Marie_99  "), "ann-marie_99");
  // Written as UTF-8 bytes: letters outside ASCII are kept and lowered too, while the dot between
  // them goes.
  EXPECT_EQ(username_from_register("J\xc3\x96rg.\xce\xa9"), "j\xc3\xb6rg\xcf\x89");
  EXPECT_EQ(username_from_register("a b\tc"), "a_b_c");
}

// ---- Registration checks in order -----------------------------------------------------------------

struct RegisterCase {
  // Becomes part of the test's name, so it must be unique and hold just letters, digits and
  // underscores.
  const char* name;
  RegisterForm form;
  const char* message;
};

class RegisterCheckTest : public ::testing::TestWithParam<RegisterCase> {};

TEST_P(RegisterCheckTest, FirstFailingCheckGivesItsMessage) {
  TestWorld world;
  Profile profile(world);
  OpResult result = profile.accounts.register_account(GetParam().form);
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.message, GetParam().message);
  // A refusal must leave no trace: not even an empty accounts table is saved.
  EXPECT_FALSE(profile.store.load().contains("_local_users"));
  EXPECT_FALSE(profile.accounts.is_logged_in());
}

// The first five forms fail more than one check, which pins the order: blank user name, empty
// email, malformed email, display name, password length, then name length. Passwords are not
// trimmed, yet " a " is still one character short of four. "a!b?" derives to "ab", too short,
// while "- -" derives to "-_-", which is long enough but has no letter or digit. No invite file
// exists here, so "NOPE" cannot be valid.
INSTANTIATE_TEST_SUITE_P(
    Cases, RegisterCheckTest,
    ::testing::Values(
        RegisterCase{"blank_username_first", form("  ", "", "x", ""), "Enter a username."},
        RegisterCase{"empty_email", form("ann", "  ", "x", ""), "Enter an email."},
        RegisterCase{"bad_email_before_display", form("ann", "ann@mail.xyz", "x", ""), "invalid email address"},
        RegisterCase{"blank_display", form("ann", "ann@mail.com", "x", "  "), "Enter a display name."},
        RegisterCase{"short_password_before_name", form("a", "ann@mail.com", "abc"), "Password must be at least 4 characters."},
        RegisterCase{"blanks_count_in_password", form("ann", "ann@mail.com", " a "), "Password must be at least 4 characters."},
        RegisterCase{"short_name", form("ab"), "Username must be at least 3 characters."},
        RegisterCase{"short_after_derivation", form("a!b?"), "Username must be at least 3 characters."},
        RegisterCase{"underscores_only", form("___"), "Username: letters, numbers, _ and - only."},
        RegisterCase{"hyphens_and_blanks_only", form("- -"), "Username: letters, numbers, _ and - only."},
        RegisterCase{"invite_required",
                     RegisterForm{.username = "ann", .password = "pass1", .invite_code = "NOPE", .email = "a@b.com",
                                  .display_name = "Ann", .require_invite = true},
                     "Invalid invite code. Ask for a private beta code."},
        RegisterCase{"unknown_referral",
                     RegisterForm{.username = "ann", .password = "pass1", .email = "a@b.com", .display_name = "Ann",
                                  .referral_code = "ZZZ"},
                     "Unknown referral code."}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Local accounts -------------------------------------------------------------------------------

TEST(LocalAccountsTest, RegistrationStoresDerivedNameAndSignsIn) {
  TestWorld world;
  Profile profile(world);
  // Every field carries stray blanks or capitals, to show which are tidied. The password must keep
  // its blanks: trimmed to "pw" it would be too short to register.
  OpResult result = profile.accounts.register_account(form("Cool Guy!", " Cool@Mail.COM ", "  pw  ", " Cool G "));
  ASSERT_TRUE(result.ok) << result.message;
  EXPECT_EQ(result.message, "");

  Json state = profile.store.load();
  ASSERT_TRUE(state["_local_users"].contains("cool_guy"));
  const Json& record = state["_local_users"]["cool_guy"];
  std::vector<std::string> keys;
  for (const auto& [key, value] : record.items()) keys.push_back(key);
  // Compares order as well as names, so a field added to, dropped from or moved within a new
  // account record has to be changed here too.
  EXPECT_EQ(keys, (std::vector<std::string>{"username", "password_hash", "email", "display_name", "user_id",
                                            "friend_code", "is_seller", "seller_bio", "invite_code_used",
                                            "referred_by", "referral_earned_cents", "created_at", "username_changes",
                                            "username_history", "username_changed_at", "display_name_changed_at"}));
  EXPECT_EQ(record["email"], "cool@mail.com");
  EXPECT_EQ(record["display_name"], "Cool G");
  EXPECT_TRUE(std::regex_match(record["user_id"].get<std::string>(), std::regex("u_[0-9a-f]{8}")));
  EXPECT_TRUE(std::regex_match(record["friend_code"].get<std::string>(), std::regex("[0-9A-F]{4}-[0-9A-F]{4}")));
  EXPECT_TRUE(record["password_hash"].get<std::string>().starts_with("$argon2id$"));
  EXPECT_EQ(record["username_history"], Json({"cool_guy"}));
  EXPECT_EQ(record["created_at"], world.clock->now());

  Json session = profile.accounts.current_user();
  EXPECT_EQ(session["logged_in"], true);
  EXPECT_EQ(session["username"], "cool_guy");
  EXPECT_EQ(session["display_name"], "Cool G");
  EXPECT_EQ(session["friend_code"], record["friend_code"]);
  // A local account's referral code is its user name; the friend code is a separate value.
  EXPECT_EQ(session["referral_code"], "cool_guy");
  EXPECT_FALSE(session.contains("api_token"));
  // Searches the raw file rather than one field, so the plain password is caught wherever it might
  // have been stored.
  EXPECT_EQ(read_text(profile.store.state_path()).find("  pw  "), std::string::npos);
}

TEST(LocalAccountsTest, TakenNameOrEmailIsRefused) {
  TestWorld world;
  Profile profile(world);
  ASSERT_TRUE(profile.accounts.register_account(form("ann", "ann@mail.com")).ok);
  profile.accounts.logout();
  // "ANN" derives to "ann" and so collides. The next form has a free name but the same email in
  // capitals, which shows that emails are compared without regard to case.
  EXPECT_EQ(profile.accounts.register_account(form("ANN", "other@mail.com")).message,
            "Username already taken. Log in instead.");
  EXPECT_EQ(profile.accounts.register_account(form("bob", "ANN@mail.com")).message,
            "Email already registered. Log in instead.");
  // Neither refused form has added a record.
  EXPECT_EQ(profile.store.load()["_local_users"].size(), 1u);
}

TEST(LocalAccountsTest, RegistrationEmptiesOwnedGamesAndPaymentsButKeepsFriends) {
  TestWorld world;
  Profile profile(world);
  // Seeds data before any account exists, as if the profile had been used signed out. Registration
  // must clear the games and cards but leave the friends alone.
  profile.store.update([](Json& state) {
    state["owned_product_ids"] = Json::array({"com.local.3d-tavlo"});
    state["payment_methods"] = Json::array({Json{{"brand", "Visa"}, {"last4", "4242"}}});
    state["friends_list"] = Json::array({Json{{"friend_code", "AAAA-BBBB"}}});
  });
  ASSERT_TRUE(profile.accounts.register_account(form("ann")).ok);
  Json state = profile.store.load();
  EXPECT_EQ(state["owned_product_ids"], Json::array());
  EXPECT_EQ(state["payment_methods"], Json::array());
  EXPECT_EQ(state["friends_list"].size(), 1u);
}

TEST(LocalAccountsTest, SignInByEmailInAnyCaseAndSameMessageForEveryFailure) {
  TestWorld world;
  Profile profile(world);
  ASSERT_TRUE(profile.accounts.register_account(form("ann", "ann@mail.com", "secret")).ok);
  profile.accounts.logout();
  // A wrong password and an unknown name get the same words, so the answer does not tell which of
  // the two was at fault.
  EXPECT_EQ(profile.accounts.login("ann", "wrong").message, "username + password not found");
  EXPECT_EQ(profile.accounts.login("nobody", "secret").message, "username + password not found");
  EXPECT_FALSE(profile.accounts.is_logged_in());
  OpResult by_email = profile.accounts.login("  ANN@Mail.com ", "secret");
  EXPECT_TRUE(by_email.ok);
  EXPECT_EQ(profile.accounts.current_user()["username"], "ann");
}

TEST(LocalAccountsTest, SignOutWritesDefaultSessionAndKeepsAccounts) {
  TestWorld world;
  Profile profile(world);
  ASSERT_TRUE(profile.accounts.register_account(form("ann")).ok);
  bool removed = false;
  // Set after registration, so the flag can only come from the sign-out.
  profile.accounts.set_hooks({.presence_remove = [&] { removed = true; }});
  profile.accounts.logout();
  EXPECT_TRUE(removed);
  // Reads the file itself rather than asking the store, which proves that the sign-out was saved
  // and not just held in memory.
  Json on_disk = Json::parse(read_text(profile.store.state_path()));
  EXPECT_EQ(on_disk["session"], default_session());
  EXPECT_TRUE(on_disk["_local_users"].contains("ann"));
  EXPECT_TRUE(profile.accounts.login("ann", "pass1").ok);
}

TEST(LocalAccountsTest, LegacyDigestSignsInAndIsUpgraded) {
  TestWorld world;
  Profile profile(world);
  profile.store.update([](Json& state) {
    // A bare record with an old-style digest and no other fields, so the same test also covers the
    // session's defaults for missing values.
    state["_local_users"] = Json{{"old", Json{{"username", "old"}, {"password_hash", legacy_digest("hunter2")}}}};
  });
  EXPECT_FALSE(profile.accounts.login("old", "hunter3").ok);
  // A failed attempt must not touch the stored digest. The upgrade needs the plain password, which
  // is known to be right only once it has verified.
  EXPECT_EQ(profile.store.load()["_local_users"]["old"]["password_hash"], legacy_digest("hunter2"));
  OpResult result = profile.accounts.login("OLD", "hunter2");
  ASSERT_TRUE(result.ok);
  std::string stored = profile.store.load()["_local_users"]["old"]["password_hash"];
  EXPECT_TRUE(stored.starts_with("$argon2id$"));
  // The new hash must match the same password; a wrong upgrade would lock the user out at the next
  // sign-in.
  EXPECT_TRUE(verify_password("hunter2", stored));
  Json session = profile.accounts.current_user();
  // With no display name stored the session shows the user name, and a missing friend code shows
  // as "----".
  EXPECT_EQ(session["display_name"], "old");
  EXPECT_EQ(session["friend_code"], "----");
  profile.accounts.logout();
  // This sign-in goes through the upgraded hash, where the earlier one went through the old
  // digest.
  EXPECT_TRUE(profile.accounts.login("old", "hunter2").ok);
}

TEST(LocalAccountsTest, HeartbeatRunsAfterSignInAndItsFailureIsIgnored) {
  TestWorld world;
  Profile profile(world);
  int beats = 0;
  // Counts before throwing, so the test can tell a hook that ran and failed from one that was not
  // called.
  profile.accounts.set_hooks({.presence_heartbeat = [&] {
    ++beats;
    throw std::runtime_error("presence file locked");
  }});
  EXPECT_TRUE(profile.accounts.register_account(form("ann")).ok);
  EXPECT_EQ(beats, 1);
}

TEST(LocalAccountsTest, CurrentRecordAndSeller) {
  TestWorld world;
  Profile profile(world);
  // With nobody signed in there is a message from one call and an empty optional from the other,
  // not an exception.
  EXPECT_EQ(profile.accounts.become_seller("x").message, "Log in first.");
  EXPECT_FALSE(profile.accounts.current_user_record());
  ASSERT_TRUE(profile.accounts.register_account(form("ann")).ok);
  auto record = profile.accounts.current_user_record();
  ASSERT_TRUE(record);
  EXPECT_EQ(record->key, "ann");
  EXPECT_EQ(record->account["email"], "ann@example.com");
  OpResult seller = profile.accounts.become_seller("  I make games  ");
  EXPECT_TRUE(seller.ok);
  Json state = profile.store.load();
  // The bio is trimmed and goes to the account record, while the seller flag must also reach the
  // session, which is a separate copy.
  EXPECT_EQ(state["_local_users"]["ann"]["seller_bio"], "I make games");
  EXPECT_EQ(state["session"]["is_seller"], true);
}

TEST(LocalAccountsTest, InviteCodes) {
  TestWorld world;
  Profile profile(world);
  EXPECT_TRUE(profile.accounts.load_invite_codes().empty());
  // Blank entries are dropped and the rest trimmed, but the list keeps the file's order and
  // capitals.
  write_text(world.shell_dir() / "invite_codes.json", R"({"codes": [" Beta-1 ", "", "  ", "gamma"]})");
  EXPECT_EQ(profile.accounts.load_invite_codes(), (std::vector<std::string>{"Beta-1", "gamma"}));
  EXPECT_TRUE(profile.accounts.invite_code_valid(" beta-1"));
  EXPECT_FALSE(profile.accounts.invite_code_valid(""));
  // The whole code has to match; a leading part of "Beta-1" is not enough.
  EXPECT_FALSE(profile.accounts.invite_code_valid("beta"));
  RegisterForm invited = form("ann");
  invited.invite_code = " gamma ";
  invited.require_invite = true;
  ASSERT_TRUE(profile.accounts.register_account(invited).ok);
  // The account records the typed code trimmed and in capitals, whatever its case in the file.
  EXPECT_EQ(profile.store.load()["_local_users"]["ann"]["invite_code_used"], "GAMMA");
}

TEST(LocalAccountsTest, TwoProfilesSignInSideBySide) {
  TestWorld world;
  // Both profiles live in one world under different names. Each must keep its own accounts and
  // session, so the last check finds no "ann" in bob's profile.
  Profile ann(world, "ann");
  Profile bob(world, "bob");
  ASSERT_TRUE(ann.accounts.register_account(form("ann", "ann@mail.com")).ok);
  ASSERT_TRUE(bob.accounts.register_account(form("bob", "bob@mail.com")).ok);
  EXPECT_EQ(ann.accounts.current_user()["username"], "ann");
  EXPECT_EQ(bob.accounts.current_user()["username"], "bob");
  EXPECT_EQ(bob.accounts.login("ann", "pass1").message, "username + password not found");
}

// ---- Through the platform server ------------------------------------------------------------------

class OnlineAccountsTest : public ::testing::Test {
 protected:
  // The body runs after the members are built, so the profile already exists when the address is
  // set. The services must therefore look the address up when they make a call, not when they are
  // constructed.
  OnlineAccountsTest() { world.env->set("MORLO_API_URL", server.base_url()); }
  // Declared first so that it is destroyed last and outlives the services that talk to it.
  FakeServer server;
  TestWorld world;
  Profile profile{world};
};

TEST_F(OnlineAccountsTest, RegistrationKeepsServerSession) {
  int beats = 0;
  int refreshes = 0;
  profile.accounts.set_hooks({.presence_heartbeat = [&] { ++beats; }, .refresh_library = [&] { ++refreshes; }});
  OpResult result = profile.accounts.register_account(form("Ann Lee", "Ann@Mail.com", "pw12", " Annie "));
  ASSERT_TRUE(result.ok) << result.message;
  auto sent = server.requests_to("/v1/auth/register");
  ASSERT_EQ(sent.size(), 1u);
  // Compares the whole body, so it also shows that no referral_code is sent when none was typed.
  // The name is derived and the email and display name are tidied before sending.
  EXPECT_EQ(sent[0].json(), Json({{"email", "ann@mail.com"}, {"username", "ann_lee"}, {"password", "pw12"},
                                   {"display_name", "Annie"}}));
  std::optional<FakeAccount> account = server.account("ann_lee");
  ASSERT_TRUE(account);

  Json session = profile.accounts.current_user();
  EXPECT_EQ(session["username"], "ann_lee");
  EXPECT_EQ(session["display_name"], "Annie");
  EXPECT_EQ(session["user_id"], account->user_id);
  EXPECT_EQ(session["friend_code"], account->friend_code);
  EXPECT_EQ(session["api_token"], account->token);
  EXPECT_EQ(session["is_seller"], false);
  // The account lives on the server; a local copy would be a second account under the same name.
  EXPECT_FALSE(profile.store.load().contains("_local_users"));
  // The session hands the token out, as checked above, but the state file must not hold it in
  // readable form.
  EXPECT_EQ(read_text(profile.store.state_path()).find(account->token), std::string::npos);
  EXPECT_EQ(beats, 1);
  EXPECT_EQ(refreshes, 1);
  EXPECT_EQ(profile.api.token(), account->token);
}

TEST_F(OnlineAccountsTest, TypedReferralCodeIsSentTrimmed) {
  server.add_account({.username = "mia", .email = "mia@mail.com", .password = "pw12", .referral_code = "MIA10"});
  RegisterForm typed = form("ann");
  typed.referral_code = "  mia10 ";
  ASSERT_TRUE(profile.accounts.register_account(typed).ok);
  // Blanks are trimmed but the case is left as typed. The server settles the proper spelling, and
  // its "MIA10" is what the session shows next.
  EXPECT_EQ(server.requests_to("/v1/auth/register")[0].json()["referral_code"], "mia10");
  EXPECT_EQ(profile.accounts.current_user()["referred_by"], "MIA10");
}

TEST_F(OnlineAccountsTest, ServerRefusalIsShownAndNothingIsMadeLocally) {
  server.add_account({.username = "ann", .email = "ann@mail.com", .password = "pw12"});
  // The server's own words are shown when it gives any. The 500 below has an empty body, so a
  // fixed text takes their place.
  EXPECT_EQ(profile.accounts.register_account(form("ann", "x@mail.com")).message, "Username already taken.");
  server.fail_with_status(500, "");
  EXPECT_EQ(profile.accounts.register_account(form("zed", "z@mail.com")).message, "Could not register online.");
  EXPECT_FALSE(profile.store.load().contains("_local_users"));
  EXPECT_FALSE(profile.accounts.is_logged_in());
}

TEST_F(OnlineAccountsTest, RedirectElsewhereNeverCarriesThePassword) {
  // A second server stands for another address. It must receive no request at all, since a
  // followed redirect would carry the password in the body.
  FakeServer elsewhere;
  server.redirect(elsewhere.base_url() + "/v1/auth/login", "/v1/auth/login");
  server.redirect(elsewhere.base_url() + "/v1/auth/register", "/v1/auth/register");
  EXPECT_EQ(profile.accounts.login("ann", "pw12").message, REDIRECT_REFUSED);
  EXPECT_EQ(profile.accounts.register_account(form("ann")).message, REDIRECT_REFUSED);
  EXPECT_TRUE(elsewhere.requests().empty());
  EXPECT_FALSE(profile.accounts.is_logged_in());
  EXPECT_FALSE(profile.store.load().contains("_local_users"));
}

// A server whose answer cannot be read is there all the same: the local accounts do not stand in
// for it, so a broken answer never reads as a wrong password.
TEST_F(OnlineAccountsTest, UnreadableSignInAnswerIsSaidSoWithoutTheLocalFallback) {
  // Makes a local account with the server switched off. The sign-in below uses its correct
  // password, so a fallback to local accounts would succeed and be noticed.
  world.env->set("MORLO_API_URL", std::nullopt);
  ASSERT_TRUE(profile.accounts.register_account(form("ann")).ok);
  profile.accounts.logout();
  world.env->set("MORLO_API_URL", server.base_url());
  // Balanced brackets, 100000 deep: correct as JSON but too deeply nested to be read. The other
  // two bodies have a byte that is not valid UTF-8 and a plain syntax error.
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  for (const std::string& body : {deep, std::string("{\"token\": \"t\", \"username\": \"ann\xff\"}"),
                                  std::string("{\"token\": \"abc\", oops")}) {
    // Removes the previous pass's answer, so that each body is tested by itself.
    server.clear_faults();
    server.fail_with_status(200, body, "/v1/auth/(login|register)");
    EXPECT_EQ(profile.accounts.login("ann", "pass1").message, "The server's answer could not be read.");
    EXPECT_EQ(profile.accounts.register_account(form("bob", "bob@mail.com")).message,
              "The server's answer could not be read.");
    EXPECT_FALSE(profile.accounts.is_logged_in());
  }
  EXPECT_FALSE(profile.store.load()["_local_users"].contains("bob"));
}

TEST_F(OnlineAccountsTest, AnswerWithoutUserNameIsRefused) {
  // The token is present but the name is just blanks, which has to count as missing: a session
  // needs a name.
  server.handle("POST", "/v1/auth/login", [](const auto&) {
    return morlo::testing::FakeResponse::json({{"token", "t"}, {"username", "  "}});
  });
  EXPECT_EQ(profile.accounts.login("ann", "pw12").message, "Online account missing username.");
}

TEST_F(OnlineAccountsTest, UnreachableServerMakesLocalAccountWithoutReferrerAndTriesServerAgainToSignIn) {
  // The server still receives requests but drops the connection instead of answering, which is why
  // the counts at the end can be checked. Stopping it, as a later test does, closes the port.
  server.close_connection();
  // A local referrer exists in this profile, but an unreachable server means nobody checks codes.
  profile.store.update([](Json& state) {
    state["_local_users"] = Json{{"mia", Json{{"username", "mia"}, {"friend_code", "AAAA-0000"}}}};
  });
  RegisterForm typed = form("ann");
  typed.referral_code = "mia";
  OpResult result = profile.accounts.register_account(typed);
  ASSERT_TRUE(result.ok) << result.message;
  Json state = profile.store.load();
  // "mia" would resolve locally, yet the field stays blank: with a server configured, codes are
  // its business.
  EXPECT_EQ(state["_local_users"]["ann"]["referred_by"], "");
  EXPECT_FALSE(state["session"].contains("api_token"));
  EXPECT_EQ(state["session"]["username"], "ann");
  EXPECT_EQ(server.requests_to("/v1/auth/register").size(), 1u);
  // After the local account is made, signing in asks the server once more before it settles for
  // the local account, so there is one request of each kind.
  EXPECT_EQ(server.requests_to("/v1/auth/login").size(), 1u);
}

TEST_F(OnlineAccountsTest, SignInOnlineAndServerErrorTexts) {
  server.add_account({.username = "ann", .email = "ann@mail.com", .password = "pw12", .display_name = "Ann L"});
  EXPECT_EQ(profile.accounts.login("ann", "nope").message, "Invalid username or password.");
  // The body is a web page, not JSON, so there is no message to take from it and the status line
  // is shown instead. A server that answers with an error is not treated as unreachable.
  server.fail_with_status(503, "<html>down</html>", "/v1/auth/login");
  EXPECT_EQ(profile.accounts.login("ann", "pw12").message, "HTTP Error 503: Service Unavailable");
  server.clear_faults();
  server.handle("POST", "/v1/other", [](const auto&) { return morlo::testing::FakeResponse::json({}); });
  OpResult ok = profile.accounts.login("  ANN ", "pw12");
  ASSERT_TRUE(ok.ok) << ok.message;
  // The name is trimmed and lowered before sending. The list also holds the earlier attempts, so
  // the last entry is the one to check.
  EXPECT_EQ(server.requests_to("/v1/auth/login").back().json()["username"], "ann");
  EXPECT_EQ(profile.accounts.current_user()["display_name"], "Ann L");
  profile.accounts.logout();
  EXPECT_EQ(profile.accounts.current_user(), default_session());
}

TEST_F(OnlineAccountsTest, OkWithoutTokenIsNotASignIn) {
  // A success status with a user name but no token gives nothing to authorise later calls with, so
  // it has to read as a failed sign-in.
  server.handle("POST", "/v1/auth/login", [](const auto&) {
    return morlo::testing::FakeResponse::json({{"username", "ann"}});
  });
  EXPECT_EQ(profile.accounts.login("ann", "pw12").message, "username + password not found");
  EXPECT_FALSE(profile.accounts.is_logged_in());
}

TEST_F(OnlineAccountsTest, ClosedPortFallsBackToLocalSignIn) {
  server.stop();
  profile.store.update([](Json& state) {
    // The account is seeded directly, with a hash made at the minimum cost. The address is still
    // set, so this covers the fallback after a refused connection rather than a profile with no
    // server.
    state["_local_users"] = Json{{"ann", Json{{"username", "ann"}, {"password_hash", hash_password("pw12", minimum_password_cost())}}}};
  });
  OpResult result = profile.accounts.login("ann", "pw12");
  EXPECT_TRUE(result.ok) << result.message;
  EXPECT_EQ(profile.accounts.current_user()["username"], "ann");
}

}  // namespace
}  // namespace morlo::services
