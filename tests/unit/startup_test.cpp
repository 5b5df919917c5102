// Start-up: the order of ApplySettings, the batch decision, and what each start-up error leaves.
#include "startup/startup.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <ostream>

#include "output/print_file.h"
#include "platform/exceptions.h"
#include "recording_printer.h"
#include "settings/settings.h"
#include "support/row_name.h"
#include "support/throws_message.h"
#include "temp_dir.h"

namespace {

using Call = RecordingPrinter::Call;

// The dialog's side, written into the printer's log so that the order of both shows.
class RecordingView final : public TSettingsView {
 public:
  explicit RecordingView(RecordingPrinter& log) : log_(log) {}
  void ShowFontName(std::string_view name) override { Log("Edit1", 0, std::string(name)); }
  void ShowFontSize(std::int32_t size) override { Log("Edit2", size); }
  void SelectOrientation(int index) override { Log("RadioGroup1", index); }
  void ApplyFileReadyRule() override { Log("ready", 0, fileName); }
  void ShowLeftIndent(std::int32_t indent) override { Log("Edit4", indent); }
  void SetFileName(const std::string& name) override { fileName = name; }
  std::string FileName() const override { return fileName; }
  std::string fileName;

 private:
  void Log(const char* what, int value, std::string text = {}) {
    log_.calls.push_back({what, value, 0, std::move(text)});
  }
  RecordingPrinter& log_;
};

class StartupTest : public ::testing::Test {
 protected:
  StartupOutcome Start(std::string file, std::string size = {}, std::string orientation = {}) {
    return FormCreate(run, CommandLine{std::move(file), std::move(size), std::move(orientation)},
                      view);
  }

  TempDir dir;
  CurrentDirectory inDir{dir.Path()};
  RecordingPrinter printer;
  RunState run{printer};
  RecordingView view{printer};
};

TEST_F(StartupTest, ApplySettingsPushesPrinterAndDialogInItsFixedOrder) {
  EXPECT_EQ(Start("", "12", "l"), StartupOutcome::kShowDialog);
  EXPECT_EQ(printer.calls, (std::vector<Call>{{"face", 0, 0, "Courier New"},
                                              {"Edit1", 0, 0, "Courier New"},
                                              {"size", 12},
                                              {"Edit2", 12},
                                              {"style", 0},
                                              {"charset", 204},
                                              {"orientation", 1},
                                              {"RadioGroup1", 1},
                                              {"ready", 0, 0, ""},
                                              {"Edit4", 0}}));
  EXPECT_FALSE(run.BatchMode);
}

TEST_F(StartupTest, ExistingFilePrintsWithTheWordsOfThisRunAndIsDeleted) {
  dir.Write("KESTOR.SES", std::string(104, '\0'));
  const std::string report = dir.Write("REPORT.TXT", "line\r\n");
  EXPECT_EQ(Start("REPORT.TXT", "12", "L"), StartupOutcome::kPrinted);
  EXPECT_FALSE(std::filesystem::exists(report));
  EXPECT_EQ(run.Settings.FontSize(), 12);
  EXPECT_TRUE(run.Settings.Landscape());
  EXPECT_EQ(printer.Texts(), (std::vector<Call>{{"text", 0, 0, "line"}}));
  EXPECT_EQ(std::filesystem::file_size("KESTOR.SES"), 104u) << "the settings file is only read";
}

TEST_F(StartupTest, SavedSettingsHoldTheWordsOfTheRunAndAreLoadedNextTime) {
  Start("", "14", "L");
  SaveSettings(run.Settings);
  run.Settings = TSettingsRec{};
  Start("");
  EXPECT_EQ(run.Settings.FontSize(), 14);
  EXPECT_TRUE(run.Settings.Landscape());
  EXPECT_EQ(run.Settings.FontName(), "Courier New");
}

TEST_F(StartupTest, DialogOpensWithoutPrintingWhenThereIsNothingToPrint) {
  const std::string report = dir.Write("REPORT.TXT", "line\r\n");
  std::filesystem::create_directory("SOMEDIR");
  const struct {
    std::string file, size;
  } cases[] = {{"REPORT.TXT", "menu"}, {"MISSING.TXT", "14"}, {"", ""}, {"SOMEDIR", ""}};
  for (const auto& c : cases) {
    printer.calls.clear();
    EXPECT_FALSE(TakesFileOver(CommandLine{c.file, c.size, ""})) << c.file;
    EXPECT_EQ(Start(c.file, c.size), StartupOutcome::kShowDialog) << c.file;
    EXPECT_FALSE(run.BatchMode) << c.file;
    EXPECT_TRUE(printer.Texts().empty()) << c.file;
    EXPECT_EQ(view.fileName, c.file);
  }
  EXPECT_TRUE(std::filesystem::exists(report));
}

TEST_F(StartupTest, BadSizeWordEndsStartUpBeforeTheFileIsTakenOver) {
  const std::string report = dir.Write("REPORT.TXT", "line\r\n");
  EXPECT_THROW_MSG(Start("REPORT.TXT", "1x", "L"), EConvertError,
                   "'1X' is not a valid integer value");
  EXPECT_FALSE(run.BatchMode);
  EXPECT_TRUE(printer.calls.empty()) << "nothing is applied";
  EXPECT_EQ(view.fileName, "");
  EXPECT_FALSE(run.Settings.Landscape()) << "the orientation word is not reached";
  EXPECT_TRUE(std::filesystem::exists(report));
}

struct NoPrinterRow {
  const char* name;
  CommandLine words;
};
// Shown by its name in test listings.
void PrintTo(const NoPrinterRow& row, std::ostream* os) { *os << row.name; }

const NoPrinterRow kNoPrinterRows[] = {
    {"orientation word alone", {"", "", "L"}},
    {"report with menu", {"REPORT.TXT", "menu", ""}},
    {"missing file", {"MISSING.TXT", "", ""}},
};

class NoPrinterStartupTest : public StartupTest,
                             public ::testing::WithParamInterface<NoPrinterRow> {};

// Without a report handed over, the missing printer ends start-up where ApplySettings failed.
TEST_P(NoPrinterStartupTest, NoPrinterStopsApplySettingsAtTheOrientation) {
  printer.noPrinter = true;
  const std::string report = dir.Write("REPORT.TXT", "line\r\n");
  const CommandLine& words = GetParam().words;
  EXPECT_THROW(FormCreate(run, words, view), EPrinter);
  ASSERT_EQ(printer.calls.size(), 6u) << "font face, name, size, size shown, style, charset";
  EXPECT_EQ(printer.calls.back(), (Call{"charset", 204}));
  EXPECT_FALSE(run.BatchMode);
  EXPECT_EQ(view.fileName, "");
  EXPECT_TRUE(std::filesystem::exists(report));
}

INSTANTIATE_TEST_SUITE_P(Words, NoPrinterStartupTest, ::testing::ValuesIn(kNoPrinterRows),
                         [](const auto& info) { return kestor::test::RowName(info.param.name); });

// The report handed over meets no printer (the scheduler down): the dialog still holds it, with
// the run's words applied to the settings, the dialog and the printer's next job; once the
// printer is back the dialog's print prints it whole and deletes it, as the batch print would.
TEST_F(StartupTest, NoPrinterForTheReportHandedOverKeepsItAndTheWordsForTheDialog) {
  printer.noPrinter = true;
  const std::string report = dir.Write("REPORT.TXT", "line\r\n");
  EXPECT_THROW_MSG(Start("REPORT.TXT", "12", "L"), EPrinter,
                   "There is no default printer currently selected");
  EXPECT_EQ(printer.calls, (std::vector<Call>{{"face", 0, 0, "Courier New"},
                                              {"Edit1", 0, 0, "Courier New"},
                                              {"size", 12},
                                              {"Edit2", 12},
                                              {"style", 0},
                                              {"charset", 204},
                                              {"RadioGroup1", 1},
                                              {"ready", 0, 0, ""},
                                              {"Edit4", 0}}));
  EXPECT_EQ(view.fileName, "REPORT.TXT");
  EXPECT_EQ(run.Settings.FontSize(), 12);
  EXPECT_TRUE(run.Settings.Landscape());
  EXPECT_EQ(printer.Orientation(), TPrinterOrientation::poLandscape);
  EXPECT_TRUE(run.BatchMode);
  EXPECT_TRUE(std::filesystem::exists(report));
  EXPECT_TRUE(printer.Texts().empty());

  printer.noPrinter = false;
  PrintFile(run.Request(view.FileName()), printer);
  EXPECT_EQ(printer.Texts(), (std::vector<Call>{{"text", 0, 0, "line"}}));
  EXPECT_FALSE(std::filesystem::exists(report));
}

// After a failed batch print only the report handed over is erased by output: not another file,
// nor the same file under another name the user typed.
TEST_F(StartupTest, OnlyTheReportHandedOverIsErasedAfterAFailedBatchPrint) {
  printer.refuseJob = true;
  dir.Write("REPORT.TXT", "line\r\n");
  EXPECT_THROW(Start("REPORT.TXT"), EPrinter);
  ASSERT_TRUE(run.BatchMode);
  EXPECT_TRUE(run.Request("REPORT.TXT").eraseAfterwards);
  for (const char* other : {"OTHER.TXT", "./REPORT.TXT", ""}) {
    EXPECT_FALSE(run.Request(other).eraseAfterwards) << other;
  }
  // A later start that takes nothing over forgets the report.
  printer.refuseJob = false;
  Start("REPORT.TXT", "menu");
  EXPECT_FALSE(run.Request("REPORT.TXT").eraseAfterwards);
}

TEST_F(StartupTest, FailedBatchPrintKeepsTheFileAndTheBatchFlag) {
  printer.refuseJob = true;
  const std::string report = dir.Write("REPORT.TXT", "line\r\n");
  EXPECT_THROW(Start("REPORT.TXT"), EPrinter);
  EXPECT_TRUE(run.BatchMode) << "the dialog still consumes the file handed over";
  EXPECT_TRUE(std::filesystem::exists(report));
  EXPECT_EQ(view.fileName, "REPORT.TXT");
}

// The batch program hands a failed print over; start-up then raises its message where it would
// print, leaving all else as the failed print left it, and prints nothing a second time.
TEST_F(StartupTest, HandedOverPrintErrorIsRaisedInPlaceOfThePrint) {
  const std::string report = dir.Write("REPORT.TXT", "line\r\n");
  const CommandLine words{"REPORT.TXT", "12", "L"};
  EXPECT_TRUE(TakesFileOver(words));
  EXPECT_THROW_MSG_AND(
      FormCreate(run, words, view, Exception("Printer selected is not valid", "destination gone")),
      Exception, "Printer selected is not valid", [](const Exception& e) {
        // the reason goes on to standard error
        return e.Detail() == "destination gone";
      });
  EXPECT_TRUE(run.BatchMode) << "the dialog still consumes the file handed over";
  EXPECT_EQ(printer.Pages(), 0);
  EXPECT_EQ(printer.calls.back(), (Call{"Edit4", 0})) << "ApplySettings ran to its end";
  EXPECT_EQ(view.fileName, "REPORT.TXT");
  EXPECT_TRUE(std::filesystem::exists(report));
}

}  // namespace
