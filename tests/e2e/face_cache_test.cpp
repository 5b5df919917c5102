// The face cache end to end: whatever changed since a face was kept (the configuration, a font
// file, the user), however the cache folder is (unwritable, damaged, shared by two prints at
// once), kestor prints the very bytes it prints with no cache at all.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "support/cups_sandbox.h"

namespace kestor::test {
namespace {

namespace fs = std::filesystem;

const std::string kLiberationMono =
    "/usr/share/fonts/truetype/liberation/LiberationMono-Regular.ttf";
const std::string kDejaVuSansMono = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";

// Two lines of a DOS report, with Cyrillic and box-drawing letters.
const std::string kReport =
    "\x8f\xe0\xa8\xa2\xa5\xe2, \xf8\xf9 \xf4\xf5 \xf6\xf7\r\n"  // Привет, Її Єє Іі
    "\xda\xc4\xc4\xbf 12.50\r\n";                               // ┌──┐ 12.50

// A configuration that makes Courier New the given family.
std::string AliasConfig(const std::string& family) {
  return "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n"
         "<fontconfig>\n  <match target=\"pattern\">\n"
         "    <test name=\"family\"><string>Courier New</string></test>\n"
         "    <edit name=\"family\" mode=\"prepend\" binding=\"strong\"><string>" +
         family + "</string></edit>\n  </match>\n</fontconfig>\n";
}

void WriteFile(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// The embedded face's name as the PDF's font dictionary gives it ("LiberationMono").
std::string EmbeddedFace(const std::string& pdf) {
  const std::string marker = "/BaseFont/KESTOR+";
  const std::size_t at = pdf.find(marker);
  if (at == std::string::npos) return "";
  const std::size_t from = at + marker.size();
  return pdf.substr(from, pdf.find_first_of("/ >", from) - from);
}

class FaceCacheTest : public ::testing::Test {
 protected:
  FaceCacheTest() : home(sandbox.Environment().at("HOME")) {}

  // The sandbox's environment with its cache folder; `cache` empty for the user's default one.
  EnvMap Environment(const fs::path& cache = {}) const {
    EnvMap env = sandbox.Environment();
    if (!cache.empty()) env["XDG_CACHE_HOME"] = cache.string();
    return env;
  }
  // A cache folder that cannot be made: a file stands where it should be, so nothing is kept or
  // taken, and the print does all its work itself.
  EnvMap WithoutCache(EnvMap env) const {
    WriteFile(sandbox.Dir() / "not-a-folder", "");
    env["XDG_CACHE_HOME"] = (sandbox.Dir() / "not-a-folder").string();
    return env;
  }

  // Prints the report with the environment in its own folder and returns the printed PDF.
  std::string Print(const EnvMap& env, const std::string& folder = "work") {
    const fs::path dir = sandbox.Dir() / folder;
    WriteFile(dir / "R.TXT", kReport);
    const std::size_t before = sandbox.StoredJobs().size();
    const ProcessResult run = RunProcess({KESTOR_BINARY, "R.TXT", "10", "P"}, env, dir);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_FALSE(fs::exists(dir / "R.TXT")) << "printed and deleted";
    const std::vector<fs::path> jobs = sandbox.WaitForJobs(before + 1);
    if (jobs.size() != before + 1) return "";
    return ReadFile(jobs.back());
  }

  CupsSandbox sandbox;
  fs::path home;
};

// A user configuration written after the face was kept, in a file that did not exist then.
TEST_F(FaceCacheTest, NewAliasInTheUserConfigurationIsSeenOnTheNextPrint) {
  const EnvMap env = Environment();
  const std::string before = Print(env);
  ASSERT_EQ(EmbeddedFace(before), "LiberationMono");
  ASSERT_EQ(Print(env), before) << "the kept face prints the same";

  WriteFile(home / ".config/fontconfig/fonts.conf", AliasConfig("DejaVu Sans Mono"));
  const std::string after = Print(env);
  EXPECT_EQ(EmbeddedFace(after), "DejaVuSansMono");
  EXPECT_EQ(after, Print(WithoutCache(env)));

  // Changed again in place, back to the first face.
  WriteFile(home / ".config/fontconfig/fonts.conf", AliasConfig("Liberation Mono"));
  EXPECT_EQ(Print(env), before);
}

// The user's settings belong to their home: a cache folder shared by two homes gives each the
// face of its own configuration.
TEST_F(FaceCacheTest, AnotherUsersSettingsAreNotTakenFromASharedCache) {
  const fs::path shared = sandbox.Dir() / "shared-cache";
  EnvMap plain = Environment(shared);
  EnvMap aliased = plain;
  aliased["HOME"] = (sandbox.Dir() / "other-home").string();
  WriteFile(sandbox.Dir() / "other-home/.config/fontconfig/fonts.conf",
            AliasConfig("DejaVu Sans Mono"));
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(EmbeddedFace(Print(plain)), "LiberationMono") << "round " << round;
    EXPECT_EQ(EmbeddedFace(Print(aliased)), "DejaVuSansMono") << "round " << round;
  }
}

// A configuration of the test's own, with one font folder in the sandbox, so that its fonts can
// be removed and replaced.
class FontFileTest : public FaceCacheTest, public ::testing::WithParamInterface<std::string> {
 protected:
  EnvMap FontEnvironment() {
    const fs::path fonts = sandbox.Dir() / "fonts";
    WriteFile(fonts / "mono.ttf", ReadFile(kLiberationMono));
    WriteFile(fonts / "other.ttf", ReadFile(kDejaVuSansMono));
    WriteFile(sandbox.Dir() / "fonts.conf",
              "<?xml version=\"1.0\"?>\n<fontconfig>\n  <dir>" + fonts.string() +
                  "</dir>\n  <cachedir>" + (sandbox.Dir() / "fc-cache").string() +
                  "</cachedir>\n"
                  "  <alias><family>Courier New</family><prefer><family>Liberation Mono</family>"
                  "</prefer></alias>\n</fontconfig>\n");
    EnvMap env = Environment();
    env["FONTCONFIG_FILE"] = (sandbox.Dir() / "fonts.conf").string();
    return env;
  }
};

TEST_P(FontFileTest, ChangedFontFileIsSeenOnTheNextPrint) {
  const EnvMap env = FontEnvironment();
  ASSERT_EQ(EmbeddedFace(Print(env)), "LiberationMono");
  const fs::path mono = sandbox.Dir() / "fonts/mono.ttf";
  if (GetParam() == "removed") {
    fs::remove(mono);
  } else {
    // Written over in place: the folder does not change, only the file.
    std::ofstream(mono, std::ios::binary | std::ios::trunc) << ReadFile(kDejaVuSansMono);
  }
  const std::string after = Print(env);
  EXPECT_EQ(EmbeddedFace(after), "DejaVuSansMono");
  EXPECT_EQ(after, Print(WithoutCache(env)));
}

INSTANTIATE_TEST_SUITE_P(Change, FontFileTest, ::testing::Values("removed", "replaced"),
                         [](const auto& info) { return info.param; });

TEST_F(FaceCacheTest, UnwritableCacheFolderPrintsAsWithoutIt) {
  const EnvMap env = WithoutCache(Environment());
  const std::string first = Print(env);
  EXPECT_EQ(EmbeddedFace(first), "LiberationMono");
  EXPECT_EQ(Print(env), first);
}

// Damage of any kind to the kept entries: each is taken for a miss, and the print is made anew.
struct Damage {
  std::string name;
  void (*apply)(const fs::path& file);
};

void PrintTo(const Damage& damage, std::ostream* out) { *out << damage.name; }

class DamagedCacheTest : public FaceCacheTest, public ::testing::WithParamInterface<Damage> {};

TEST_P(DamagedCacheTest, DamagedEntryIsNotTaken) {
  const fs::path cache = sandbox.Dir() / "cache";
  const EnvMap env = Environment(cache);
  const std::string reference = Print(WithoutCache(env));
  ASSERT_EQ(Print(env), reference);
  std::vector<fs::path> entries;
  for (const auto& entry : fs::directory_iterator(cache / "kestor")) entries.push_back(entry);
  ASSERT_EQ(entries.size(), 2u) << "the face and its subset";
  for (const fs::path& entry : entries) GetParam().apply(entry);
  EXPECT_EQ(Print(env), reference);
  EXPECT_EQ(Print(env), reference) << "kept anew";
}

INSTANTIATE_TEST_SUITE_P(
    Kind, DamagedCacheTest,
    ::testing::Values(
        Damage{"Emptied", [](const fs::path& f) { fs::resize_file(f, 0); }},
        Damage{"CutShort", [](const fs::path& f) { fs::resize_file(f, fs::file_size(f) / 2); }},
        // A byte of the kept result itself: in the face's entry the space's advance, in the
        // subset's a byte of the font data.
        Damage{"ResultByteChanged",
               [](const fs::path& f) {
                 std::string bytes = ReadFile(f);
                 bytes[bytes.size() - 8 - 256 * 8 - (256 - ' ') * 8] ^= 0x01;
                 WriteFile(f, bytes);
               }},
        Damage{"Replaced", [](const fs::path& f) { WriteFile(f, std::string(4096, 'x')); }}),
    [](const auto& info) { return info.param.name; });

TEST_F(FaceCacheTest, TwoPrintsAtOnceEachPrintTheSame) {
  const fs::path cache = sandbox.Dir() / "cache";
  const EnvMap env = Environment(cache);
  const std::string reference = Print(WithoutCache(env));
  // Cold, then with the entries both wrote.
  for (int round = 0; round < 2; ++round) {
    ProcessResult runs[2];
    std::vector<std::thread> threads;
    for (int i = 0; i < 2; ++i) {
      const fs::path dir = sandbox.Dir() / ("at-once-" + std::to_string(i));
      WriteFile(dir / "R.TXT", kReport);
      threads.emplace_back([&runs, i, dir, &env] {
        runs[i] = RunProcess({KESTOR_BINARY, "R.TXT", "10", "P"}, env, dir);
      });
    }
    for (std::thread& t : threads) t.join();
    for (const ProcessResult& run : runs) EXPECT_EQ(run.err, "") << "round " << round;
    const std::vector<fs::path> jobs = sandbox.WaitForJobs(1 + 2 * (round + 1));
    ASSERT_EQ(jobs.size(), 1u + 2 * (round + 1));
    EXPECT_EQ(ReadFile(jobs[jobs.size() - 2]), reference) << "round " << round;
    EXPECT_EQ(ReadFile(jobs.back()), reference) << "round " << round;
  }
}

}  // namespace
}  // namespace kestor::test
