// The CUPS-backed printer against a private scheduler: job guard, cancelling, live windows,
// metrics.
#include "platform/qt/qt_printer.h"

#include <gtest/gtest.h>

#include <QFont>
#include <QString>
#include <QTimer>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <ostream>

#include "platform/exceptions.h"
#include "platform/qt/plain_text_print.h"
#include "sandbox_environment.h"
#include "support/row_name.h"
#include "support/throws_message.h"
#include "unit/temp_dir.h"

namespace {

class QtPrinterTest : public ::testing::Test {
 protected:
  platform::QtCupsPrinter printer;
};

TEST_F(QtPrinterTest, SecondJobIsRefusedWhileOneIsOpen) {
  printer.SetTitle("first");
  printer.BeginDoc();
  EXPECT_THROW_MSG(printer.BeginDoc(), EPrinter, "Printing in progress");
  printer.TextOut(0, 0, "first job");
  printer.EndDoc();
  EXPECT_FALSE(printer.Printing());
  EXPECT_EQ(printer.Destination(), "capture");
}

TEST_F(QtPrinterTest, AbortCancelsTheSpoolersJobAndFreesThePrinter) {
  const std::size_t before = Sandbox().SchedulerJobs().size();
  printer.SetTitle("cancelled");
  printer.BeginDoc();
  printer.TextOut(0, 0, "never printed");
  printer.Abort();
  EXPECT_FALSE(printer.Printing());
  const auto jobs = Sandbox().SchedulerJobs();
  ASSERT_EQ(jobs.size(), before + 1);
  EXPECT_EQ(jobs.back().state, "canceled");
  printer.BeginDoc();  // the printer takes the next job
  printer.EndDoc();
}

TEST_F(QtPrinterTest, PendingWindowEventsRunBetweenPages) {
  bool ran = false;
  QTimer::singleShot(0, [&ran] { ran = true; });
  printer.BeginDoc();
  printer.NewPage();
  EXPECT_TRUE(ran);
  printer.EndDoc();
}

TEST_F(QtPrinterTest, CourierNewHasWindowsMetricsOnA4At600Dpi) {
  printer.SetFont({.face = "Courier New", .points = 10});
  printer.SetOrientation(TPrinterOrientation::poPortrait);
  printer.BeginDoc();
  EXPECT_EQ(printer.Advances()['x'], 50) << "6 points at 600 dpi";
  EXPECT_EQ(printer.Advances()[0xC0], 50) << "Cyrillic letters are as wide";
  EXPECT_EQ(printer.TextMetrics().tmAveCharWidth, 50);
  EXPECT_NEAR(printer.PageWidth(), 4958, 1) << "A4 is 595 points wide";
  EXPECT_NEAR(printer.PageHeight(), 7016, 1) << "and 842 points high";
  printer.Abort();
}

// A print to a PDF file on each canvas: the text device's own, and Qt's for the preview.
struct CanvasRow {
  const char* name;
  // Begins a job, draws "to the file" and ends it unless told to stop before the end.
  std::function<void(platform::QtCupsPrinter&, bool end)> print;
};

void PrintTo(const CanvasRow& row, std::ostream* os) { *os << row.name; }

class PrintToFileTest : public QtPrinterTest, public ::testing::WithParamInterface<CanvasRow> {
 protected:
  std::size_t FilesInDir() const {
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(dir.Path()),
                                                  std::filesystem::directory_iterator()));
  }
  TempDir dir;
  std::filesystem::path pdf = dir.Path() / "report.pdf";
};

TEST_P(PrintToFileTest, FileIsWrittenWholeAndNothingGoesToTheScheduler) {
  const std::size_t jobs = Sandbox().SchedulerJobs().size();
  printer.SetJobChoices({.copies = {}, .sides = {}, .outputFile = pdf.string()});
  GetParam().print(printer, true);
  EXPECT_NE(kestor::test::PdfText(pdf).find("to the file"), std::string::npos);
  EXPECT_EQ(FilesInDir(), 1u) << "no temporary file left beside it";
  EXPECT_EQ(Sandbox().SchedulerJobs().size(), jobs);
}

TEST_P(PrintToFileTest, StoppedPrintLeavesNothingAndAnEarlierFileAsItWas) {
  printer.SetJobChoices({.copies = {}, .sides = {}, .outputFile = pdf.string()});
  GetParam().print(printer, false);
  EXPECT_EQ(FilesInDir(), 0u) << "nothing half written";
  dir.Write("report.pdf", "earlier");
  GetParam().print(printer, false);
  EXPECT_EQ(kestor::test::ReadFile(pdf), "earlier");
  EXPECT_EQ(FilesInDir(), 1u);
}

TEST_P(PrintToFileTest, FileThatCannotBeMadeGivesTheSystemsReason) {
  printer.SetJobChoices({.copies = {},
                         .sides = {},
                         .outputFile = (dir.Path() / "no such folder" / "report.pdf").string()});
  EXPECT_THROW_MSG_AND(GetParam().print(printer, true), EPrinter,
                       "The PDF file could not be written: " +
                           (dir.Path() / "no such folder" / "report.pdf").string(),
                       [](const EPrinter& e) {
                         return e.Detail().find("No such file or directory") != std::string::npos;
                       });
  EXPECT_FALSE(printer.Printing());
}

INSTANTIATE_TEST_SUITE_P(Canvases, PrintToFileTest,
                         ::testing::Values(CanvasRow{"text canvas",
                                                     [](platform::QtCupsPrinter& p, bool end) {
                                                       p.BeginDoc();
                                                       p.TextOut(0, 0, "to the file");
                                                       if (end) p.EndDoc();
                                                       p.Abort();
                                                     }},
                                           CanvasRow{"drawn by Qt",
                                                     [](platform::QtCupsPrinter& p, bool end) {
                                                       if (end) {
                                                         platform::PrintPlainText(
                                                             p, QStringLiteral("to the file"),
                                                             QFont(
                                                                 QStringLiteral("Liberation Mono")),
                                                             "caption");
                                                         return;
                                                       }
                                                       p.BeginQtDoc();
                                                       p.Abort();
                                                     }}),
                         kestor::test::ByRowName{});

// The error box's message stays the system's own; the spooler's reason rides along beside it, for
// standard error only.
struct FailureRow {
  const char* name;
  std::function<void(platform::QtCupsPrinter&)> act;
  const char* message;
  const char* detail;
};
// Shown by its name in test listings.
void PrintTo(const FailureRow& row, std::ostream* os) { *os << row.name; }

const FailureRow kFailureRows[] = {
    {"LPDEST names a missing default",
     [](platform::QtCupsPrinter& p) {
       ::setenv("LPDEST", "ghost", 1);
       p.SetOrientation(TPrinterOrientation::poPortrait);
     },
     "There is no default printer currently selected",
     "\"ghost\", named by LPDEST, is not a destination of the print scheduler at "},
    {"chosen destination is gone",
     [](platform::QtCupsPrinter& p) {
       p.SetDestination("gone", std::nullopt);
       p.BeginDoc();
     },
     "Printer selected is not valid", "destination \"gone\": "},
};

class PrinterFailureTest : public ::testing::TestWithParam<FailureRow> {};

TEST_P(PrinterFailureTest, FixedMessagesCarryTheSpoolersReasonBesideThem) {
  const FailureRow& row = GetParam();
  platform::QtCupsPrinter printer;
  try {
    row.act(printer);
    ADD_FAILURE() << "the printer must refuse";
  } catch (const EPrinter& e) {
    EXPECT_STREQ(e.what(), row.message);
    EXPECT_NE(e.Detail().find(row.detail), std::string::npos) << e.Detail();
  }
  ::unsetenv("LPDEST");
  EXPECT_FALSE(printer.Printing());
}

INSTANTIATE_TEST_SUITE_P(Failures, PrinterFailureTest, ::testing::ValuesIn(kFailureRows),
                         kestor::test::ByRowName{});

}  // namespace
