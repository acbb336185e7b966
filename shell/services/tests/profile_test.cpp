// shell/services/tests/profile_test.cpp — Profile edits: the user name's limits and growing waits,
// the display name's cool-down, the email change with its mailed code (kept only as a salted
// digest, five wrong tries at most, 30 minutes), the outbox, the referral code and the password.
#include "shell/services/profile.h"

#include <regex>

#include <gtest/gtest.h>

#include "common/files.h"
#include "shell/services/tests/service_fixture.h"
#include "tests/support/fake_server/fake_server.h"

namespace morlo::services {
namespace {

using morlo::testing::FakeAccount;
using morlo::testing::FakeServer;
using morlo::testing::read_text;
using test::ProfileServices;
using test::TestWorld;

// Always draws the same four bytes, so the mailed code is known in advance (1000042 lies above
// the slice that uniform() rejects, and gives 42 below a million).
class FixedRandom : public RandomSource {
 public:
  explicit FixedRandom(std::uint32_t value) : value_(value) {}
  void fill(void* bytes, std::size_t count) override {
    auto* out = static_cast<unsigned char*>(bytes);
    // Repeats the value's bytes, lowest first: 1000042 is 0x000F426A and gives 6A 42 0F 00, then
    // the same again. A 32-bit read on a little-endian machine returns the value itself.
    for (std::size_t i = 0; i < count; ++i) out[i] = static_cast<unsigned char>(value_ >> (8 * (i % 4)));
  }

 private:
  std::uint32_t value_;
};

class ProfileTest : public ::testing::Test {
 protected:
  // The clock is set before the account is made because the waits for a first change count from
  // registration. A failed ASSERT here keeps the test body from running.
  void SetUp() override {
    world.clock->set(REGISTERED_AT);
    ASSERT_TRUE(ann.accounts
                    .register_account({.username = "ann", .password = "pass1", .email = "ann@example.com",
                                       .display_name = "Ann"})
                    .ok);
  }

  // Goes through the session's user name, so it keeps finding the record after a rename. It loads
  // the state anew on each call and needs someone signed in.
  Json account() { return ann.store.load()["_local_users"][ann.store.session()["username"].get<std::string>()]; }
  // Null when the file cannot be read, which the tests use to show that no mail was written.
  Json outbox() {
    JsonFileRead read = read_json_file(world.shell_dir() / EMAIL_OUTBOX_FILE);
    return read.ok ? read.value : Json();
  }
  // The code of the newest mail in the outbox.
  std::string mailed_code() {
    std::smatch match;
    // The body needs a variable of its own: the match holds iterators into it, which would dangle
    // after a temporary string. Text without a code gives an empty result.
    std::string body = outbox().back()["body"];
    return std::regex_search(body, match, std::regex("approve: (\\d{6})")) ? match[1].str() : std::string();
  }
  // A second local account in the same profile, signed out again afterwards.
  void add_other_account(const std::string& name, const std::string& email) {
    // Registering signs the new account in, so Ann has to be signed in again before a test can go
    // on editing her profile.
    ASSERT_TRUE(ann.accounts.register_account({.username = name, .password = "pass1", .email = email,
                                               .display_name = name}).ok);
    ann.accounts.logout();
    ASSERT_TRUE(ann.accounts.login("ann", "pass1").ok);
  }

  static constexpr double REGISTERED_AT = 1'800'000'000;
  TestWorld world;
  ProfileServices ann{world, "ann"};
  // Built last, from the parts of ann above. The tests later replace ann.context.random and
  // ann.context.files and expect these edits to use the replacements.
  ProfileEdits edits{ann.context, ann.store, ann.api, ann.referrals, ann.accounts};
};

// ---- Waits ----------------------------------------------------------------------------------------

struct WaitCase {
  double seconds;
  const char* text;
};

class WaitFormatTest : public ::testing::TestWithParam<WaitCase> {};

// Only the largest unit is shown and the rest is cut off: 13 days and 86399 seconds is one second
// short of 14 days, yet reads "13 days". Below a minute, zero and negative waits included, the
// text stays at "1 minute".
TEST_P(WaitFormatTest, WholeUnitsRoundedDown) { EXPECT_EQ(format_wait(GetParam().seconds), GetParam().text); }

INSTANTIATE_TEST_SUITE_P(Cases, WaitFormatTest,
                         ::testing::Values(WaitCase{86400 + 19 * 3600, "1 day"}, WaitCase{13 * 86400 + 86399, "13 days"},
                                           WaitCase{45 * 60 + 30, "45 minutes"}, WaitCase{20, "1 minute"},
                                           WaitCase{0, "1 minute"}, WaitCase{-50, "1 minute"},
                                           WaitCase{3600, "1 hour"}, WaitCase{7199.9, "1 hour"},
                                           WaitCase{7200, "2 hours"}, WaitCase{59 * 60 + 59, "59 minutes"}));

TEST(EmailCodeShapeTest, SixDigitsAfterTrimming) {
  // The leading zero counts as a digit, so a code is handled as text and not as a number.
  EXPECT_TRUE(looks_like_email_code(" 012345 "));
  EXPECT_FALSE(looks_like_email_code("12345"));
  EXPECT_FALSE(looks_like_email_code("1234567"));
  EXPECT_FALSE(looks_like_email_code("12a456"));
}

// ---- User name --------------------------------------------------------------------------------------

TEST_F(ProfileTest, UserNameRightAfterRegistrationWaitsThirteenDaysAndSomeHours) {
  // Ten seconds into the 14-day wait, 13 days 23:59:50 are left, which is rounded down to 13 days.
  world.clock->advance(10);
  OpResult result = edits.preview_profile_change(PROFILE_USERNAME, "annie");
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.message, "You can change your username in 13 days.");
}

TEST_F(ProfileTest, UserNameChangesThreeTimesWithGrowingWaits) {
  // Exactly 14 days is enough, so the limit itself already allows the change.
  world.clock->advance(14 * DAY_SEC);
  // The name is normalised before it is stored: lower case, with the blank turned into an
  // underscore. An empty message means success.
  ASSERT_EQ(edits.apply_profile_change(PROFILE_USERNAME, "Annie B").message, "");
  EXPECT_EQ(ann.store.session()["username"], "annie_b");
  Json first = account();
  EXPECT_EQ(first["username_changes"], 1);
  // The history holds the current name as well as the former one. The record itself moves to the
  // new key, so nothing stays under the old one.
  EXPECT_EQ(first["username_history"], Json::array({"ann", "annie_b"}));
  EXPECT_FALSE(ann.store.load()["_local_users"].contains("ann"));

  // The second change needs 90 days counted from the first, and this stops one hour short.
  world.clock->advance(90 * DAY_SEC - 3600);
  EXPECT_EQ(edits.apply_profile_change(PROFILE_USERNAME, "annie_c").message, "You can change your username in 1 hour.");
  world.clock->advance(3600);
  ASSERT_TRUE(edits.apply_profile_change(PROFILE_USERNAME, "annie_c").ok);
  // The third change needs 365 days after the second. The one second left is shown as the smallest
  // wait, one minute.
  world.clock->advance(365 * DAY_SEC - 1);
  EXPECT_EQ(edits.apply_profile_change(PROFILE_USERNAME, "annie_d").message,
            "You can change your username in 1 minute.");
  world.clock->advance(1);
  ASSERT_TRUE(edits.apply_profile_change(PROFILE_USERNAME, "annie_d").ok);
  // After three changes no wait helps: the count is a fixed limit.
  world.clock->advance(1000 * DAY_SEC);
  EXPECT_EQ(edits.apply_profile_change(PROFILE_USERNAME, "annie_e").message, "Username can only be changed 3 times.");
  // The renamed account still signs in.
  ann.accounts.logout();
  EXPECT_TRUE(ann.accounts.login("annie_d", "pass1").ok);
}

TEST_F(ProfileTest, SameNameInOtherCapitalsIsNoChangeAndDoesNotCount) {
  // No time has passed since registration, so a real change would be refused with a wait. The
  // comparison with the current name therefore has to come before the cool-down.
  OpResult result = edits.apply_profile_change(PROFILE_USERNAME, "  ANN ");
  EXPECT_TRUE(result.ok);
  EXPECT_EQ(result.message, "");
  EXPECT_EQ(account()["username_changes"], 0);
}

TEST_F(ProfileTest, OwnFormerNamesAreFreeButOthersHistoryIsTaken) {
  add_other_account("zoe", "zoe@example.com");
  // Plants "zed" as a former name of Zoe's without going through a rename and its waits.
  ann.store.update([](Json& state) { state["_local_users"]["zoe"]["username_history"] = Json::array({"zoe", "zed"}); });
  world.clock->advance(14 * DAY_SEC);
  EXPECT_EQ(edits.preview_profile_change(PROFILE_USERNAME, "zed").message, "Username already taken.");
  EXPECT_EQ(edits.preview_profile_change(PROFILE_USERNAME, "ZOE").message, "Username already taken.");
  ASSERT_TRUE(edits.apply_profile_change(PROFILE_USERNAME, "annie").ok);
  // Going back to "ann" counts as a second change and needs its 90 days. The name sits in a
  // history, but in the user's own, so it is not taken.
  world.clock->advance(90 * DAY_SEC);
  EXPECT_TRUE(edits.apply_profile_change(PROFILE_USERNAME, "ann").ok);
  EXPECT_EQ(ann.store.session()["username"], "ann");
}

struct CheckCase {
  const char* name;
  const char* field;
  // A std::string, unlike the other fields, because some cases build their value, such as 25 times
  // the same letter.
  std::string value;
  const char* message;
};

class ProfileCheckTest : public ProfileTest, public ::testing::WithParamInterface<CheckCase> {};

TEST_P(ProfileCheckTest, RefusedWithItsMessage) {
  // Beyond every cool-down, so a refusal can come only from the check of the value.
  world.clock->advance(400 * DAY_SEC);
  OpResult result = edits.preview_profile_change(GetParam().field, GetParam().value);
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.message, GetParam().message);
  // Applying must give the same answer as the preview, so a caller may show the preview's message
  // beforehand.
  EXPECT_EQ(edits.apply_profile_change(GetParam().field, GetParam().value).message, GetParam().message);
}

// "a!b" is refused as too short because the exclamation mark is dropped before counting, which
// leaves two characters. "_-_" is long enough and uses permitted characters, but has no letter or
// digit. The long names are one over the limit of 24.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProfileCheckTest,
    ::testing::Values(
        CheckCase{"name_short", PROFILE_USERNAME, "a!b", "Username must be at least 3 characters."},
        CheckCase{"name_punctuation", PROFILE_USERNAME, "_-_", "Username: letters, numbers, _ and - only."},
        CheckCase{"name_long", PROFILE_USERNAME, std::string(25, 'x'), "Username must be at most 24 characters."},
        CheckCase{"display_empty", PROFILE_DISPLAY, "   ", "Enter a display name."},
        CheckCase{"display_long", PROFILE_DISPLAY, std::string(25, 'y'), "Display name must be at most 24 characters."},
        CheckCase{"email_bad", PROFILE_EMAIL, "ann@example.xyz", "invalid email address"},
        CheckCase{"unknown", "profile_shoe_size", "42", "Unknown field."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProfileTest, LongestNamesCountCodePoints) {
  world.clock->advance(14 * DAY_SEC);
  // The first letter takes two bytes in UTF-8, so the name has 24 code points in 25 bytes. A limit
  // counted in bytes would refuse it.
  std::string name24 = "\xc3\xa9" + std::string(23, 'x');
  EXPECT_TRUE(edits.preview_profile_change(PROFILE_USERNAME, name24).ok);
  EXPECT_TRUE(edits.apply_profile_change(PROFILE_DISPLAY, name24).ok);
  EXPECT_EQ(ann.store.session()["display_name"], name24);
}

// ---- Display name -----------------------------------------------------------------------------------

TEST_F(ProfileTest, DisplayNameOncePerFourteenDays) {
  // One hour short of 14 days. Registration starts this cool-down too, although the name has never
  // been changed.
  world.clock->advance(13 * DAY_SEC + 23 * 3600);
  EXPECT_EQ(edits.apply_profile_change(PROFILE_DISPLAY, "Annie").message,
            "You can change your display name in 1 hour.");
  // Equal to the current name after trimming, so it passes even inside the cool-down, and the wait
  // that ends an hour later is not started again.
  EXPECT_TRUE(edits.apply_profile_change(PROFILE_DISPLAY, " Ann ").ok);  // unchanged
  world.clock->advance(3600);
  ASSERT_TRUE(edits.apply_profile_change(PROFILE_DISPLAY, "  Annie ").ok);
  EXPECT_EQ(account()["display_name"], "Annie");
  EXPECT_EQ(ann.store.session()["display_name"], "Annie");
  // The clock has not moved since the change, so the full 14 days are left.
  EXPECT_EQ(edits.apply_profile_change(PROFILE_DISPLAY, "Ann").message,
            "You can change your display name in 14 days.");
}

// ---- Email ---------------------------------------------------------------------------------------------

TEST_F(ProfileTest, EmailChangeMailsACodeToTheOldAddressAndWaitsForIt) {
  OpResult requested = edits.apply_profile_change(PROFILE_EMAIL, " Ann.New@Example.COM ");
  EXPECT_EQ(requested.message, "Code sent to your email. Enter it here.");
  // The request leaves the address alone. The mail goes to the old address, so the change needs
  // the consent of whoever reads that mailbox.
  EXPECT_EQ(account()["email"], "ann@example.com");
  Json mail = outbox().back();
  EXPECT_EQ(mail["to"], "ann@example.com");
  EXPECT_EQ(mail["subject"], "Confirm your Morlo email change");
  std::string code = mailed_code();
  ASSERT_EQ(code.size(), 6u);
  EXPECT_EQ(mail["body"], "You requested changing your Morlo email to ann.new@example.com.\n"
                          "Enter this code in Profile to approve: " + code + "\n(Code expires in 30 minutes.)");
  std::optional<PendingEmailChange> pending = edits.get_pending_email_change();
  ASSERT_TRUE(pending.has_value());
  EXPECT_EQ(pending->pending_email, "ann.new@example.com");
  EXPECT_EQ(pending->from_email, "ann@example.com");
  EXPECT_DOUBLE_EQ(pending->sent_at, REGISTERED_AT);

  // Blanks around the typed code are ignored. Success updates both the stored record and the
  // session's copy, and uses the code up, so the same code finds nothing pending afterwards.
  EXPECT_EQ(edits.confirm_email_change(" " + code + " ").message, "Email updated.");
  EXPECT_EQ(account()["email"], "ann.new@example.com");
  EXPECT_EQ(ann.store.session()["email"], "ann.new@example.com");
  EXPECT_FALSE(edits.get_pending_email_change().has_value());
  EXPECT_EQ(edits.confirm_email_change(code).message, "No email change pending.");
}

TEST_F(ProfileTest, CodeIsStoredOnlyAsASaltedDigest) {
  ASSERT_TRUE(edits.request_email_change("new@example.com").ok);
  std::string code = mailed_code();
  std::string file = read_text(ann.store.state_path());
  // Searches for the code in quotes, as a JSON text value. The bare six digits could turn up by
  // chance inside a digest or another number.
  EXPECT_EQ(file.find("\"" + code + "\""), std::string::npos);
  Json stored = account();
  EXPECT_FALSE(stored.contains("pending_email_code"));
  EXPECT_EQ(stored["pending_email_code_digest"].get<std::string>().size(), 64u);
  // A fresh request draws a fresh salt, so the same code would not give the same digest.
  std::string first_salt = stored["pending_email_code_salt"];
  // A second request simply replaces the first, with no need to cancel it.
  ASSERT_TRUE(edits.request_email_change("new@example.com").ok);
  EXPECT_NE(account()["pending_email_code_salt"], first_salt);
}

TEST_F(ProfileTest, FiveWrongCodesClearThePendingChange) {
  ASSERT_TRUE(edits.request_email_change("new@example.com").ok);
  std::string code = mailed_code();
  // The mailed code is random, so a fixed wrong code could happen to be the right one. This picks
  // a value that is certain to differ.
  std::string wrong = code == "000000" ? "000001" : "000000";
  // Runs one short of the limit: with five tries allowed, four leave the change pending and the
  // fifth, after the loop, clears it.
  for (int attempt = 1; attempt < EMAIL_CODE_MAX_ATTEMPTS; ++attempt) {
    EXPECT_EQ(edits.confirm_email_change(wrong).message, "Invalid verification code.") << attempt;
    EXPECT_TRUE(edits.get_pending_email_change().has_value());
  }
  EXPECT_EQ(edits.confirm_email_change(wrong).message, "Too many wrong codes. Request a new email change.");
  EXPECT_FALSE(edits.get_pending_email_change().has_value());
  // Even the right code is useless now. The attempt counter is removed with the rest, so a new
  // request does not inherit old failures.
  EXPECT_EQ(edits.confirm_email_change(code).message, "No email change pending.");
  EXPECT_EQ(account()["email"], "ann@example.com");
  for (const char* field : {"pending_email", "pending_email_code_digest", "pending_email_attempts"}) {
    EXPECT_FALSE(account().contains(field)) << field;
  }
}

TEST_F(ProfileTest, CodeTypedAfterThirtyMinutesHasExpired) {
  ASSERT_TRUE(edits.request_email_change("new@example.com").ok);
  std::string code = mailed_code();
  // 1860 seconds against a lifetime of 1800. The right code is refused, and the refusal itself
  // clears the pending fields.
  world.clock->advance(31 * 60);
  EXPECT_EQ(edits.confirm_email_change(code).message, "Code expired. Request a new email change.");
  EXPECT_FALSE(account().contains("pending_email"));
  EXPECT_EQ(account()["email"], "ann@example.com");
}

TEST_F(ProfileTest, ReadingAnExpiredPendingChangeClearsIt) {
  ASSERT_TRUE(edits.request_email_change("new@example.com").ok);
  world.clock->advance(EMAIL_CODE_TTL_SEC + 1);
  // Reading has a side effect here: once the time is up, the getter removes the pending fields
  // from the stored account and returns nothing.
  EXPECT_FALSE(edits.get_pending_email_change().has_value());
  EXPECT_FALSE(account().contains("pending_email"));
}

TEST_F(ProfileTest, CodesKeepTheirLeadingZeros) {
  ann.context.random = std::make_shared<FixedRandom>(1'000'042);
  ASSERT_TRUE(edits.request_email_change("new@example.com").ok);
  EXPECT_EQ(mailed_code(), "000042");
  // Codes are compared as text, so "42" does not stand for "000042". The wrong try leaves the
  // change pending for the next line.
  EXPECT_EQ(edits.confirm_email_change("42").message, "Invalid verification code.");
  EXPECT_EQ(edits.confirm_email_change("000042").message, "Email updated.");
}

TEST_F(ProfileTest, AddressTakenWhileWaitingEndsTheChange) {
  add_other_account("zoe", "zoe@example.com");
  ASSERT_TRUE(edits.request_email_change("late@example.com").ok);
  std::string code = mailed_code();
  // The address was free when it was requested and is taken by the time the code arrives, so it
  // has to be checked again on confirming. Otherwise two accounts would share it.
  ann.store.update([](Json& state) { state["_local_users"]["zoe"]["email"] = "late@example.com"; });
  EXPECT_EQ(edits.confirm_email_change(code).message, "Email already registered.");
  // A taken address ends the change instead of leaving it pending, although the code was right.
  EXPECT_FALSE(account().contains("pending_email"));
  EXPECT_EQ(edits.preview_profile_change(PROFILE_EMAIL, " LATE@example.com ").message, "Email already registered.");
}

TEST_F(ProfileTest, AccountWithoutEmailTakesTheNewAddressAtOnce) {
  // With no old address there is nobody to mail a code to, so the new one is stored without
  // confirmation and no outbox file appears.
  ann.store.update([](Json& state) { state["_local_users"]["ann"]["email"] = ""; });
  OpResult result = edits.request_email_change("first@example.com");
  EXPECT_TRUE(result.ok);
  EXPECT_EQ(result.message, "");
  EXPECT_EQ(account()["email"], "first@example.com");
  EXPECT_TRUE(outbox().is_null());
}

TEST_F(ProfileTest, OutboxKeepsTheNewestFifty) {
  // Sends 51 mails, numbered 0 to 50. The oldest, new0, falls out, so the list begins with new1
  // and ends with new50. Searching with the "@" keeps new1 from matching new10.
  for (int i = 0; i < 51; ++i) {
    world.clock->advance(1);
    ASSERT_TRUE(edits.request_email_change("new" + std::to_string(i) + "@example.com").ok);
  }
  Json mails = outbox();
  ASSERT_EQ(mails.size(), 50u);
  EXPECT_NE(mails.front()["body"].get<std::string>().find("new1@example.com"), std::string::npos);
  EXPECT_NE(mails.back()["body"].get<std::string>().find("new50@example.com"), std::string::npos);
}

// A file system that refuses to write the outbox.
class OutboxWriteFails : public FileOps {
 public:
  void write_atomic(const std::filesystem::path& path, std::string_view bytes) override {
    // Only the outbox is refused, so the account state with the pending change can still be saved.
    if (path.filename() == EMAIL_OUTBOX_FILE) throw std::runtime_error("disk full");
    FileOps::write_atomic(path, bytes);
  }
};

TEST_F(ProfileTest, OutboxThatCannotBeWrittenDoesNotFailTheChange) {
  // The mail cannot be read back in this test, so the code has to be known beforehand: 1123456
  // modulo a million is 123456.
  ann.context.random = std::make_shared<FixedRandom>(1'123'456);
  ann.context.files = std::make_shared<OutboxWriteFails>();
  EXPECT_EQ(edits.request_email_change("new@example.com").message, "Code sent to your email. Enter it here.");
  EXPECT_TRUE(outbox().is_null());
  EXPECT_EQ(edits.confirm_email_change("123456").message, "Email updated.");
}

TEST_F(ProfileTest, CancelDropsThePendingChange) {
  // Cancelling with nothing pending succeeds as well, so a caller need not check first.
  EXPECT_TRUE(edits.cancel_email_change().ok);
  ASSERT_TRUE(edits.request_email_change("new@example.com").ok);
  EXPECT_TRUE(edits.cancel_email_change().ok);
  EXPECT_FALSE(edits.get_pending_email_change().has_value());
}

TEST_F(ProfileTest, PendingCodeOfAnEarlierFileStillConfirms) {
  // Writes the older form by hand: the code in plain text, without digest, salt or attempt
  // counter. The sending time equals the present clock, so the code has not expired.
  ann.store.update([&](Json& state) {
    Json& account = state["_local_users"]["ann"];
    account["pending_email"] = "old@example.com";
    account["pending_email_code"] = "123456";
    account["pending_email_sent_at"] = REGISTERED_AT;
    account["pending_email_from"] = "ann@example.com";
  });
  // A wrong code has to be counted even though this record starts without a counter, and must
  // leave the plain code usable for the next try.
  EXPECT_EQ(edits.confirm_email_change("123457").message, "Invalid verification code.");
  EXPECT_EQ(edits.confirm_email_change("123456").message, "Email updated.");
  // The plain code must be removed too, or it would stay readable in the state file after use.
  EXPECT_FALSE(account().contains("pending_email_code"));
}

// ---- Referral code ----------------------------------------------------------------------------------

TEST_F(ProfileTest, ReferralCodeIsResolvedAndLockedAfterAPaidPurchase) {
  // The partner's code is saved in lower case, typed in mixed case with blanks, and stored with
  // the account in capitals, so matching ignores case.
  ann.referrals.save_partners(Json::array({Json{{"code", "streamer1"}}}));
  EXPECT_EQ(edits.apply_profile_change(PROFILE_REFERRAL, "nobody").message, "Unknown referral code.");
  // Ann's user name resolves to her own account here, which is why it gets a message different
  // from that for an unknown code.
  EXPECT_EQ(edits.apply_profile_change(PROFILE_REFERRAL, "ann").message, "Can't use your own referral code.");
  ASSERT_TRUE(edits.apply_profile_change(PROFILE_REFERRAL, " Streamer1 ").ok);
  EXPECT_EQ(account()["referred_by"], "STREAMER1");
  EXPECT_EQ(ann.store.session()["referred_by"], "STREAMER1");
  // Before any commission the referrer may be removed; after one it is locked.
  ASSERT_TRUE(edits.apply_profile_change(PROFILE_REFERRAL, "").ok);
  EXPECT_EQ(account()["referred_by"], "");
  ASSERT_TRUE(edits.apply_profile_change(PROFILE_REFERRAL, "streamer1").ok);
  ann.store.update([](Json& state) {
    // Records a paid product directly instead of going through a purchase. From then on even an
    // empty code, which removed the referrer above, is refused.
    state["_local_users"]["ann"]["_referral_paid_products"] = Json::array({"com.local.3d-tavlo"});
  });
  EXPECT_EQ(edits.apply_profile_change(PROFILE_REFERRAL, "").message, "Referral code is locked after a purchase.");
}

// ---- Passwords -----------------------------------------------------------------------------------

TEST_F(ProfileTest, PasswordChangeVerifiesTheCurrentOneFirst) {
  EXPECT_TRUE(edits.verify_password("pass1"));
  // Neither this refusal nor the next one may alter anything: the successful change below still
  // starts from "pass1".
  EXPECT_EQ(edits.change_password("wrong", "newpass").message, WRONG_PASSWORD);
  // The current password is right this time, so the answer concerns the new one, which is one
  // character short of the minimum.
  EXPECT_EQ(edits.change_password("pass1", "abc").message, "Password must be at least 4 characters.");
  OpResult changed = edits.change_password("pass1", "newpass");
  EXPECT_TRUE(changed.ok);
  EXPECT_EQ(changed.message, "");
  EXPECT_FALSE(edits.verify_password("pass1"));
  ann.accounts.logout();
  EXPECT_FALSE(ann.accounts.login("ann", "pass1").ok);
  EXPECT_TRUE(ann.accounts.login("ann", "newpass").ok);
}

TEST_F(ProfileTest, SignedOutUserIsAskedToLogIn) {
  ann.accounts.logout();
  // The sign-in check comes before the others: the confirm call below, for one, does not answer
  // that no change is pending.
  EXPECT_EQ(edits.preview_profile_change(PROFILE_DISPLAY, "x").message, "Log in first.");
  EXPECT_EQ(edits.apply_profile_change(PROFILE_REFERRAL, "x").message, "Log in first.");
  EXPECT_EQ(edits.confirm_email_change("123456").message, "Log in first.");
  EXPECT_EQ(edits.cancel_email_change().message, "Log in first.");
  EXPECT_EQ(edits.change_password("pass1", "newpass").message, "Log in first.");
  // The getter has no message to return, so being signed out looks the same as having nothing
  // pending.
  EXPECT_FALSE(edits.get_pending_email_change().has_value());
}

// Uses a world of its own instead of the ProfileTest fixture, whose set-up would register a local
// account.
TEST(ProfileServerTest, ServerAccountHasNoLocalRecord) {
  TestWorld world;
  FakeServer server;
  server.add_account(FakeAccount{.username = "sam", .email = "sam@example.com", .password = "pass1"});
  // The address of the fake server is set before the services are built and before the sign-in
  // that needs it.
  world.env->set("MORLO_API_URL", server.base_url());
  ProfileServices sam(world, "sam");
  ProfileEdits edits(sam.context, sam.store, sam.api, sam.referrals, sam.accounts);
  ASSERT_TRUE(sam.accounts.login("sam", "pass1").ok);
  for (const char* field : {PROFILE_USERNAME, PROFILE_DISPLAY, PROFILE_EMAIL, PROFILE_REFERRAL}) {
    // The missing record is reported before the value is judged: "something" is no email address,
    // yet the email field gives the same message as the others.
    EXPECT_EQ(edits.apply_profile_change(field, "something").message, "User record missing.") << field;
  }
  // The password is the one that just signed in, but it is checked against the local record, and
  // there is none to compare with.
  EXPECT_EQ(edits.change_password("pass1", "newpass").message, WRONG_PASSWORD);
}

}  // namespace
}  // namespace morlo::services
