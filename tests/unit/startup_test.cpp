// Start-up: the order of ApplySettings, the batch decision, and what each start-up error leaves.
#include "startup/startup.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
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
  // SetFileName only stores the name; ApplyFileReadyRule logs the name as it stands when it is
  // called.
  void SetFileName(const std::string& name) override { fileName = name; }
  std::string FileName() const override { return fileName; }
  std::string fileName;

 private:
  // Each entry goes into the printer's own call list, so one list shows printer and dialog calls
  // in the order they happened.
  void Log(const char* what, int value, std::string text = {}) {
    log_.calls.push_back({what, value, 0, std::move(text)});
  }
  RecordingPrinter& log_;
};

class StartupTest : public ::testing::Test {
 protected:
  // Passes the three command-line words to FormCreate with this fixture's run state and dialog.
  StartupOutcome Start(std::string file, std::string size = {}, std::string orientation = {}) {
    return FormCreate(run, CommandLine{std::move(file), std::move(size), std::move(orientation)},
                      view);
  }

  // Members are built in declaration order: the folder exists before it is made current, and the
  // printer exists before run and view take references to it.
  TempDir dir;
  CurrentDirectory inDir{dir.Path()};
  RecordingPrinter printer;
  RunState run{printer};
  RecordingView view{printer};
};

TEST_F(StartupTest, ApplySettingsPushesPrinterAndDialogInItsFixedOrder) {
  // No file is named, so start-up only applies the settings and the dialog opens; the lower-case l
  // is read as landscape, index 1.
  EXPECT_EQ(Start("", "12", "l"), StartupOutcome::kShowDialog);
  // Defaults supply Courier New and charset 204, while the size word 12 replaces the stored size
  // before the font is pushed.
  EXPECT_EQ(printer.calls, (std::vector<Call>{{"font", TextFont{"Courier New", 12, 0, 204}},
                                              {"Edit1", 0, 0, "Courier New"},
                                              {"Edit2", 12},
                                              {"orientation", 1},
                                              {"RadioGroup1", 1},
                                              {"ready", 0, 0, ""},
                                              {"Edit4", 0}}));
  // No file was named, so batch mode stays off.
  EXPECT_FALSE(run.BatchMode);
}

TEST_F(StartupTest, ExistingFilePrintsWithTheWordsOfThisRunAndIsDeleted) {
  // A settings file of 104 zero bytes is loaded; its size is checked again at the end to show that
  // the batch print did not save it.
  dir.Write("KESTOR.SES", std::string(104, '\0'));
  const std::string report = dir.Write("REPORT.TXT", "line\r\n");
  EXPECT_EQ(Start("REPORT.TXT", "12", "L"), StartupOutcome::kPrinted);
  EXPECT_FALSE(std::filesystem::exists(report));
  EXPECT_EQ(run.Settings.FontSize(), 12);
  EXPECT_TRUE(run.Settings.Landscape());
  // The CR LF line ending is not printed as text.
  EXPECT_EQ(printer.Texts(), (std::vector<Call>{{"text", 0, 0, "line"}}));
  EXPECT_EQ(std::filesystem::file_size("KESTOR.SES"), 104u) << "the settings file is only read";
}

TEST_F(StartupTest, SavedSettingsHoldTheWordsOfTheRunAndAreLoadedNextTime) {
  Start("", "14", "L");
  SaveSettings(run.Settings);
  // Zeroing the record makes the second start take its values from the saved file alone.
  run.Settings = TSettingsRec{};
  // No words this time, so the saved size 14 and landscape stand.
  Start("");
  EXPECT_EQ(run.Settings.FontSize(), 14);
  EXPECT_TRUE(run.Settings.Landscape());
  EXPECT_EQ(run.Settings.FontName(), "Courier New");
}

struct NothingToPrintRow {
  const char* name;
  const char* file;
  const char* size;
};
// Shown by its name in test listings.
void PrintTo(const NothingToPrintRow& row, std::ostream* os) { *os << row.name; }

// Rows where start-up has nothing to print: a menu size word, a file that is not there, no words,
// and a folder named as the file.
const NothingToPrintRow kNothingToPrintRows[] = {
    {"report with menu", "REPORT.TXT", "menu"},
    {"missing file", "MISSING.TXT", "14"},
    {"no words", "", ""},
    {"a folder", "SOMEDIR", ""},
};

class NothingToPrintTest : public StartupTest,
                           public ::testing::WithParamInterface<NothingToPrintRow> {};

TEST_P(NothingToPrintTest, DialogOpensWithoutPrintingWhenThereIsNothingToPrint) {
  const std::string report = dir.Write("REPORT.TXT", "line\r\n");
  std::filesystem::create_directory("SOMEDIR");
  const NothingToPrintRow& row = GetParam();
  // TakesFileOver, asked on its own, agrees with what start-up does.
  EXPECT_FALSE(TakesFileOver(CommandLine{row.file, row.size, ""}));
  EXPECT_EQ(Start(row.file, row.size), StartupOutcome::kShowDialog);
  EXPECT_FALSE(run.BatchMode);
  EXPECT_TRUE(printer.Texts().empty());
  // The named word still reaches the dialog's file name as given.
  EXPECT_EQ(view.fileName, row.file);
  EXPECT_TRUE(std::filesystem::exists(report));
}

INSTANTIATE_TEST_SUITE_P(Words, NothingToPrintTest, ::testing::ValuesIn(kNothingToPrintRows),
                         kestor::test::ByRowName{});

TEST_F(StartupTest, BadSizeWordEndsStartUpBeforeTheFileIsTakenOver) {
  const std::string report = dir.Write("REPORT.TXT", "line\r\n");
  // The size word fails to convert and appears upper-cased in the message; start-up stops there.
  EXPECT_THROW_MSG(Start("REPORT.TXT", "1x", "L"), EConvertError,
                   "'1X' is not a valid integer value");
  EXPECT_FALSE(run.BatchMode);
  // Nothing reaches the printer or the dialog, so the conversion happens before ApplySettings.
  EXPECT_TRUE(printer.calls.empty()) << "nothing is applied";
  // The dialog never gets the file name.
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

// None of these rows hands a report over: an orientation word alone, a menu word, and a missing
// file.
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
  // ApplySettings gets through the font, the face and the default size 10 before the orientation
  // fails.
  ASSERT_EQ(printer.calls.size(), 3u) << "the font, its face and size shown";
  EXPECT_EQ(printer.calls.front(), (Call{"font", TextFont{"Courier New", 10, 0, 204}}));
  EXPECT_EQ(printer.calls.back(), (Call{"Edit2", 10}));
  EXPECT_FALSE(run.BatchMode);
  EXPECT_EQ(view.fileName, "");
  EXPECT_TRUE(std::filesystem::exists(report));
}

INSTANTIATE_TEST_SUITE_P(Words, NoPrinterStartupTest, ::testing::ValuesIn(kNoPrinterRows),
                         kestor::test::ByRowName{});

// The report handed over meets no printer (the scheduler down): the dialog still holds it, with
// the run's words applied to the settings, the dialog and the printer's next job; once the
// printer is back the dialog's print prints it whole and deletes it, as the batch print would.
TEST_F(StartupTest, NoPrinterForTheReportHandedOverKeepsItAndTheWordsForTheDialog) {
  printer.noPrinter = true;
  const std::string report = dir.Write("REPORT.TXT", "line\r\n");
  EXPECT_THROW_MSG(Start("REPORT.TXT", "12", "L"), EPrinter,
                   "There is no default printer currently selected");
  // Here the orientation failure does not stop start-up. No printer orientation entry is logged,
  // yet RadioGroup1, ready and Edit4 follow. Ready logs an empty name, so the file name is set
  // only after ApplySettings.
  EXPECT_EQ(printer.calls, (std::vector<Call>{{"font", TextFont{"Courier New", 12, 0, 204}},
                                              {"Edit1", 0, 0, "Courier New"},
                                              {"Edit2", 12},
                                              {"RadioGroup1", 1},
                                              {"ready", 0, 0, ""},
                                              {"Edit4", 0}}));
  EXPECT_EQ(view.fileName, "REPORT.TXT");
  EXPECT_EQ(run.Settings.FontSize(), 12);
  EXPECT_TRUE(run.Settings.Landscape());
  // The printer still holds landscape for its next job.
  EXPECT_EQ(printer.Orientation(), TPrinterOrientation::poLandscape);
  // BatchMode stays set so the dialog's print treats the file as the one handed over.
  EXPECT_TRUE(run.BatchMode);
  EXPECT_TRUE(std::filesystem::exists(report));
  EXPECT_TRUE(printer.Texts().empty());

  printer.noPrinter = false;
  // run.Request marks the handed-over report for erasing, so this print deletes it just as the
  // batch print would.
  PrintFile(run.Request(view.FileName()), printer);
  EXPECT_EQ(printer.Texts(), (std::vector<Call>{{"text", 0, 0, "line"}}));
  EXPECT_FALSE(std::filesystem::exists(report));
}

// After a failed batch print only the report handed over is erased by output: not another file,
// nor the same file under another name the user typed.
TEST_F(StartupTest, OnlyTheReportHandedOverIsErasedAfterAFailedBatchPrint) {
  // refuseJob makes the printer turn the job down, so the batch print fails after the file was
  // taken over.
  printer.refuseJob = true;
  dir.Write("REPORT.TXT", "line\r\n");
  EXPECT_THROW(Start("REPORT.TXT"), EPrinter);
  // Batch mode is set even though the job was refused, since the report was taken over.
  ASSERT_TRUE(run.BatchMode);
  EXPECT_TRUE(run.Request("REPORT.TXT").eraseAfterwards);
  // Erasing is decided by the exact name string: ./REPORT.TXT names the same file but gets no
  // erase, and neither does an empty name.
  for (const char* other : {"OTHER.TXT", "./REPORT.TXT", ""}) {
    EXPECT_FALSE(run.Request(other).eraseAfterwards) << other;
  }
  // A later start that takes nothing over forgets the report.
  printer.refuseJob = false;
  // The menu word makes this start take nothing over, which clears the remembered report.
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
  // The handed-over Exception is thrown where the print would run, keeping both its message and
  // its Detail.
  EXPECT_THROW_MSG_AND(
      FormCreate(run, words, view, Exception("Printer selected is not valid", "destination gone")),
      Exception, "Printer selected is not valid", [](const Exception& e) {
        // the reason goes on to standard error
        return e.Detail() == "destination gone";
      });
  EXPECT_TRUE(run.BatchMode) << "the dialog still consumes the file handed over";
  // No pages: the file is not printed a second time.
  EXPECT_EQ(printer.Pages(), 0);
  EXPECT_EQ(printer.calls.back(), (Call{"Edit4", 0})) << "ApplySettings ran to its end";
  EXPECT_EQ(view.fileName, "REPORT.TXT");
  EXPECT_TRUE(std::filesystem::exists(report));
}

// Each road out of start-up, decided there once, with the error that stopped it as the error
// report gives it: its message and the detail behind it.
struct RoadRow {
  const char* name;
  // By default a row names REPORT.TXT with no size or orientation word, which the batch print
  // takes over.
  CommandLine words{"REPORT.TXT", "", ""};
  bool reportThere = true;  // whether REPORT.TXT is there when start-up runs
  bool noPrinter = false;
  bool refuseJob = false;
  bool qtDrawingNeeded = false;
  std::optional<Exception> handedOver = std::nullopt;  // the print error handed over to it
  StartupOutcome outcome = StartupOutcome::kShowDialog;
  const char* message = nullptr;  // of the error on the road; none when null
  const char* detail = "";
  bool batchMode = false;
};

void PrintTo(const RoadRow& row, std::ostream* os) { *os << row.name; }

// One error shared by both handed-over rows; each row holds its own copy in its optional.
const Exception kHandedOver("Printer selected is not valid", "destination gone");

// Rows differ from the defaults only in the fields they name. batchMode is true on each road where
// the report was taken over, printed or not.
const RoadRow kRoads[] = {
    {.name = "nothing named", .words = {"", "", ""}, .reportThere = false},
    {.name = "menu", .words = {"REPORT.TXT", "menu", ""}},
    {.name = "report printed", .outcome = StartupOutcome::kPrinted, .batchMode = true},
    {.name = "bad size word",
     .words = {"REPORT.TXT", "1x", ""},
     .outcome = StartupOutcome::kFailed,
     .message = "'1X' is not a valid integer value"},
    {.name = "no printer and no report",
     .words = {"", "", ""},
     .reportThere = false,
     .noPrinter = true,
     .outcome = StartupOutcome::kFailed,
     .message = "There is no default printer currently selected"},
    {.name = "no printer for the report",
     .noPrinter = true,
     .outcome = StartupOutcome::kPrintFailed,
     .message = "There is no default printer currently selected",
     .batchMode = true},
    {.name = "job refused",
     .refuseJob = true,
     .outcome = StartupOutcome::kPrintFailed,
     .message = "The printer did not accept the job: refused",
     .batchMode = true},
    {.name = "face only Qt draws",
     .qtDrawingNeeded = true,
     .outcome = StartupOutcome::kQtDrawingNeeded,
     .message = "the canvas font can only be drawn by Qt",
     .batchMode = true},
    {.name = "print error handed over",
     .handedOver = kHandedOver,
     .outcome = StartupOutcome::kPrintFailed,
     .message = "Printer selected is not valid",
     .detail = "destination gone",
     .batchMode = true},
    {.name = "print error handed over and report gone",
     .reportThere = false,
     .handedOver = kHandedOver,
     .outcome = StartupOutcome::kFailed,
     .message = "Printer selected is not valid",
     .detail = "destination gone"},
};

// Same folder and printer setup as StartupTest, with no dialog view.
class StartupRoadTest : public ::testing::TestWithParam<RoadRow> {
 protected:
  TempDir dir;
  CurrentDirectory inDir{dir.Path()};
  RecordingPrinter printer;
  RunState run{printer};
};

TEST_P(StartupRoadTest, StartUpNamesItsRoadAndCarriesTheErrorAsReported) {
  const RoadRow& row = GetParam();
  const std::filesystem::path report = dir.Path() / "REPORT.TXT";
  if (row.reportThere) dir.Write("REPORT.TXT", "line\r\n");
  printer.noPrinter = row.noPrinter;
  printer.refuseJob = row.refuseJob;
  printer.qtDrawingNeeded = row.qtDrawingNeeded;
  // RunStartup returns the outcome and the error as a value instead of throwing, so each road can
  // be checked in full.
  const StartupResult start = RunStartup(run, row.words, row.handedOver);
  EXPECT_EQ(start.outcome, row.outcome);
  if (row.message == nullptr) {
    EXPECT_FALSE(start.error.has_value());
  } else {
    ASSERT_TRUE(start.error);
    EXPECT_STREQ(start.error->what(), row.message);
    // Detail is the reason kept apart from the message; rows without one expect an empty string.
    EXPECT_EQ(start.error->Detail(), row.detail);
  }
  EXPECT_EQ(run.BatchMode, row.batchMode);
  const bool printed = row.outcome == StartupOutcome::kPrinted;
  // Where the report was written, it is gone only on the printed road.
  if (row.reportThere) {
    EXPECT_EQ(std::filesystem::exists(report), !printed);
  }
}

INSTANTIATE_TEST_SUITE_P(Roads, StartupRoadTest, ::testing::ValuesIn(kRoads),
                         kestor::test::ByRowName{});

}  // namespace
