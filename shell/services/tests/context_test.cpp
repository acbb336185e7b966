// shell/services/tests/context_test.cpp — the collaborators: run-mode folders, the random helpers,
// the token vault's key file.
#include "shell/services/context.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <set>

#include <gtest/gtest.h>

#include "tests/support/temp_dir.h"

namespace morlo::services {
namespace {

namespace fs = std::filesystem;
using morlo::testing::ScopedEnv;
using morlo::testing::TempDir;
using morlo::testing::write_text;

TEST(RunModeTest, ProgramWithItsProjectBesideItIsInstalled) {
  TempDir dir;
  // Pointing LOCALAPPDATA into the temporary folder keeps the test away from the real user's
  // state.
  ScopedEnv local("LOCALAPPDATA", (dir / "appdata").string());
  // This file beside the program is what marks an installed copy. The source folder is created
  // too, to show that the marker wins over it.
  write_text(dir / "install" / "ui_scenes" / "client_ui.json", "{}");
  fs::create_directories(dir / "src" / "shell");
  Paths paths = detect_paths(dir / "install" / "morlo", dir / "src" / "shell");
  EXPECT_TRUE(paths.installed);
  EXPECT_EQ(paths.shell_dir, dir / "install");
  EXPECT_EQ(paths.install_dir, dir / "install");
  EXPECT_EQ(paths.state_dir(), dir / "appdata" / "Morlo" / "user");
}

TEST(RunModeTest, BuildTreeProgramRunsFromSourceShellFolder) {
  TempDir dir;
  ScopedEnv local("LOCALAPPDATA", (dir / "appdata").string());
  fs::create_directories(dir / "build");
  fs::create_directories(dir / "src" / "shell");
  // Nothing lies beside the program here, so the existing source folder decides, and state stays
  // in the source tree.
  Paths paths = detect_paths(dir / "build" / "morlo", dir / "src" / "shell");
  EXPECT_FALSE(paths.installed);
  EXPECT_EQ(paths.state_dir(), dir / "src" / "shell");
  EXPECT_EQ(paths.user_root, dir / "appdata" / "Morlo");
  // With neither the marker nor a source folder, the answer falls back to installed.
  EXPECT_TRUE(detect_paths(dir / "build" / "morlo", dir / "missing").installed);
}

// Bytes counting up from 0, so the hex form can be checked exactly.
class CountingRandom : public RandomSource {
 public:
  void fill(void* bytes, std::size_t count) override {
    auto* out = static_cast<unsigned char*>(bytes);
    // The counter lives on between calls, so a second fill continues where the first stopped; the
    // cast wraps it after 255.
    for (std::size_t i = 0; i < count; ++i) out[i] = static_cast<unsigned char>(next_++);
  }

 private:
  unsigned next_ = 0;
};

TEST(RandomSourceTest, HexAndUniformStayInRange) {
  SystemRandom random;
  std::string hex = random.hex(4);
  EXPECT_EQ(hex.size(), 8u);
  EXPECT_EQ(hex.find_first_not_of("0123456789abcdef"), std::string::npos);
  std::set<std::uint32_t> seen;
  // With 2000 draws from ten values, the chance of missing one is negligible, so the set must
  // reach size 10.
  for (int i = 0; i < 2000; ++i) {
    std::uint32_t value = random.uniform(10);
    ASSERT_LT(value, 10u);
    seen.insert(value);
  }
  EXPECT_EQ(seen.size(), 10u);
  EXPECT_EQ(random.uniform(1), 0u);
  // An empty range has no valid value; zero is the agreed answer, so callers need no check of
  // their own.
  EXPECT_EQ(random.uniform(0), 0u);
  CountingRandom counting;
  // The bytes 0, 1 and 2 become 00, 01 and 02: two digits per byte, with the leading zero kept.
  EXPECT_EQ(counting.hex(3), "000102");
}

TEST(KeyFileVaultTest, SealsAndOpensWithPrivateKeyFile) {
  TempDir dir;
  auto random = std::make_shared<SystemRandom>();
  // The Morlo folder does not exist yet, so sealing the first token has to create both the folder
  // and the key.
  KeyFileVault vault(dir / "Morlo" / "token.key", random);
  std::optional<std::string> sealed = vault.protect("secret-token");
  ASSERT_TRUE(sealed);
  EXPECT_TRUE(vault.is_protected(*sealed));
  EXPECT_EQ(sealed->find("secret-token"), std::string::npos);
  EXPECT_NE(*vault.protect("secret-token"), *sealed);  // a fresh nonce each time
  EXPECT_EQ(vault.unprotect(*sealed), "secret-token");

  struct stat info {};
  ASSERT_EQ(::stat((dir / "Morlo" / "token.key").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_EQ(info.st_size, 32);

  // A second vault on the same path must read the key from disk, as the program does after a
  // restart.
  KeyFileVault again(dir / "Morlo" / "token.key", random);
  EXPECT_EQ(again.unprotect(*sealed), "secret-token");
  std::string tampered = *sealed;
  // Choosing B when the character is already A guarantees a real change, which opening must
  // detect.
  tampered[tampered.size() - 3] = tampered[tampered.size() - 3] == 'A' ? 'B' : 'A';
  EXPECT_FALSE(again.unprotect(tampered));
  // Text that was not sealed is refused, not handed back as it is.
  EXPECT_FALSE(again.unprotect("plain-token"));
}

TEST(KeyFileVaultTest, KeyLeftReadableByOthersIsMadePrivate) {
  TempDir dir;
  auto random = std::make_shared<SystemRandom>();
  fs::path key = dir / "token.key";
  std::string sealed = *KeyFileVault(key, random).protect("t");
  ::chmod(key.c_str(), 0644);
  // Opening a token is enough to tighten the mode from 0644 to 0600; no new key is made, or the
  // old token would not open.
  KeyFileVault vault(key, random);
  EXPECT_EQ(vault.unprotect(sealed), "t");
  struct stat info {};
  ASSERT_EQ(::stat(key.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST(KeyFileVaultTest, TwoProcessesMakingTheKeyAtOnceAgreeOnIt) {
  TempDir dir;
  fs::path key = dir / "Morlo" / "token.key";
  for (int round = 0; round < 5; ++round) {
    // Removing the key makes both processes race to create it again in each round.
    fs::remove(key);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child reports through its exit code and leaves with _exit, which skips destructors, so
    // it does not delete the temporary folder the parent still uses.
    if (child == 0) {
      KeyFileVault vault(key, std::make_shared<SystemRandom>());
      std::optional<std::string> sealed = vault.protect("from-child");
      if (sealed) write_text(dir / "child.txt", *sealed);
      ::_exit(sealed ? 0 : 1);
    }
    KeyFileVault vault(key, std::make_shared<SystemRandom>());
    std::optional<std::string> mine = vault.protect("from-parent");
    int status = 0;
    // Waiting for the child also ensures that child.txt is complete before it is read.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_TRUE(mine);
    // A fresh reader uses the key that ended up on disk. If one process had sealed with a key the
    // other then replaced, one of the two tokens would not open.
    KeyFileVault reader(key, std::make_shared<SystemRandom>());
    EXPECT_EQ(reader.unprotect(*mine), "from-parent");
    EXPECT_EQ(reader.unprotect(morlo::testing::read_text(dir / "child.txt")), "from-child");
  }
}

TEST(KeyFileVaultTest, NoKeyYetMeansNothingToOpen) {
  TempDir dir;
  KeyFileVault vault(dir / "token.key", std::make_shared<SystemRandom>());
  // Opening must not create a key as a side effect: a new one could not open the old token anyway.
  EXPECT_FALSE(vault.unprotect("sbox1:AAAA"));
  EXPECT_FALSE(fs::exists(dir / "token.key"));
}

}  // namespace
}  // namespace morlo::services
