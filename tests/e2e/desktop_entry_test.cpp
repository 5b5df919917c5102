// The desktop entries as a desktop uses them: their command lines never print or delete a file
// (with a working default printer, "open with" and the menu entry open the dialog, here without a
// display, so it says so and ends, and every file stays), and they never make kestor the program
// a double-click on a text file starts.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "support/cups_sandbox.h"
#include "support/row_name.h"
#include "unit/temp_dir.h"

namespace {

using kestor::test::CupsSandbox;
using kestor::test::EnvMap;
using kestor::test::ProcessResult;
using kestor::test::RunProcess;
namespace fs = std::filesystem;

// The Exec line's words of an installed desktop entry, with %f given `file` or, when it is
// empty, dropped as a desktop does for a launch without a file.
std::vector<std::string> ExecWords(const std::string& entry, const std::string& file) {
  std::ifstream in(fs::path(KESTOR_SOURCE_DIR) / "packaging" / entry);
  std::string line;
  while (std::getline(in, line) && line.rfind("Exec=", 0) != 0) {
  }
  std::istringstream words(line.substr(5));
  std::vector<std::string> argv;
  for (std::string word; words >> word;) {
    if (word == "kestor") {
      argv.push_back(KESTOR_BINARY);
    } else if (word == "%f") {
      if (!file.empty()) argv.push_back(file);
    } else {
      argv.push_back(word);
    }
  }
  return argv;
}

struct LaunchRow {
  const char* name;
  const char* entry;
  bool withReport;  // the launch names the report in the work folder
};
// Shown by its name in test listings.
void PrintTo(const LaunchRow& row, std::ostream* os) { *os << row.name; }

const LaunchRow kLaunchRows[] = {
    {"open entry with a report", "kestor-open.desktop", true},
    {"open entry without a file", "kestor-open.desktop", false},
    {"program entry", "kestor.desktop", false},
};

class DesktopEntryTest : public ::testing::TestWithParam<LaunchRow> {};

TEST_P(DesktopEntryTest, LaunchesOpenTheDialogAndNeverPrintOrDelete) {
  const LaunchRow& c = GetParam();
  CupsSandbox sandbox;
  const fs::path dir = sandbox.WorkDir();
  // A report, and files named like the words a launch without a file could leave.
  for (const char* name : {"REPORT.TXT", "MENU"}) {
    std::ofstream(dir / name, std::ios::binary) << "\x8f\xe0\xa8\xa2\xa5\xe2\r\n";
  }
  const std::vector<std::string> argv =
      ExecWords(c.entry, c.withReport ? (dir / "REPORT.TXT").string() : std::string());
  ASSERT_GE(argv.size(), 1u);
  const ProcessResult run = RunProcess(argv, sandbox.Environment(), dir);
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_NE(run.err.find("needs a display"), std::string::npos) << run.err;
  EXPECT_TRUE(fs::exists(dir / "REPORT.TXT"));
  EXPECT_TRUE(fs::exists(dir / "MENU"));
  EXPECT_TRUE(sandbox.SchedulerJobs().empty()) << sandbox.Diagnostics();
}

INSTANTIATE_TEST_SUITE_P(Entries, DesktopEntryTest, ::testing::ValuesIn(kLaunchRows),
                         kestor::test::ByRowName{});

// A desktop's own view of its programs, as GLib (GNOME, Xfce, Cinnamon, MATE, file managers,
// `gio open`) builds it: a private home and data folders that hold only kestor's entries and, in
// some rows, a text editor's, with the system's MIME database and the entries' cache.
struct DefaultRow {
  const char* name;
  const char* editorEntry;  // empty: no other program for text files
};

// A text editor's entry, as editors have it.
constexpr const char* kEditorEntry =
    "[Desktop Entry]\nType=Application\nName=Text Editor\nExec=cat %f\nMimeType=text/plain;\n";

void PrintTo(const DefaultRow& row, std::ostream* os) { *os << row.name; }

class TextFileDefaultTest : public ::testing::TestWithParam<DefaultRow> {
 protected:
  // What `gio mime text/plain` names as the default, empty when it names none.
  std::string DefaultForTextFiles(const std::string& editorEntry) {
    const fs::path root = dir.Path();
    const fs::path applications = root / "share" / "applications";
    fs::create_directories(applications);
    fs::create_directories(root / "bin");
    fs::create_directories(root / "home");
    fs::create_directory_symlink("/usr/share/mime", root / "share" / "mime");
    // A desktop leaves out an entry whose program it cannot find.
    fs::create_symlink(KESTOR_BINARY, root / "bin" / "kestor");
    for (const char* entry : {"kestor.desktop", "kestor-open.desktop"})
      fs::copy_file(fs::path(KESTOR_SOURCE_DIR) / "packaging" / entry, applications / entry);
    if (!editorEntry.empty()) std::ofstream(applications / editorEntry) << kEditorEntry;
    const EnvMap env = {{"PATH", (root / "bin").string() + ":/usr/bin:/bin"},
                        {"HOME", (root / "home").string()},
                        {"LANG", "C.UTF-8"},
                        {"XDG_DATA_HOME", (root / "home" / "data").string()},
                        {"XDG_DATA_DIRS", (root / "share").string()},
                        {"XDG_CONFIG_HOME", (root / "home" / "config").string()},
                        {"XDG_CONFIG_DIRS", (root / "etc").string()}};
    const ProcessResult cache =
        RunProcess({"update-desktop-database", applications.string()}, env, root);
    EXPECT_EQ(cache.exitCode, 0) << cache.err;
    const ProcessResult mime = RunProcess({"gio", "mime", "text/plain"}, env, root);
    EXPECT_EQ(mime.exitCode, 0) << mime.err;
    std::istringstream lines(mime.out);
    for (std::string line; std::getline(lines, line);) {
      const std::string prefix = "Default application for ";
      if (line.rfind(prefix, 0) == 0) return line.substr(line.find(": ") + 2);
    }
    EXPECT_NE(mime.out.find("No default applications"), std::string::npos) << mime.out;
    return "";
  }

  TempDir dir;
};

TEST_P(TextFileDefaultTest, KestorIsNeverTheDefaultProgramForTextFiles) {
  const DefaultRow& row = GetParam();
  EXPECT_EQ(DefaultForTextFiles(row.editorEntry), row.editorEntry);
}

// Desktops that name no default take the first program the entries' cache lists, in the order of
// the entries' names: editors named either side of kestor's.
const DefaultRow kDefaultRows[] = {
    {"editor named after kestor", "org.gnome.TextEditor.desktop"},
    {"editor named before kestor", "gedit.desktop"},
    {"no other program for text files", ""},
};

INSTANTIATE_TEST_SUITE_P(Desktops, TextFileDefaultTest, ::testing::ValuesIn(kDefaultRows),
                         kestor::test::ByRowName{});

}  // namespace
