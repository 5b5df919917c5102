// A batch print error handed over to the dialog program is reported whatever the run meets there
// again: the report gone by now, or the settings failing for the same cause as the print.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>

#include "platform/exceptions.h"
#include "recording_printer.h"
#include "settings/settings.h"
#include "startup/run_state.h"
#include "startup/startup.h"
#include "support/row_name.h"
#include "temp_dir.h"

namespace {

struct HandOverRow {
  const char* name;
  bool reportThere;
  bool noPrinter;
  bool batchAfter;  // what the dialog then does with the file named
};
// Shown by its name in test listings.
void PrintTo(const HandOverRow& row, std::ostream* os) { *os << row.name; }

const HandOverRow kHandOverRows[] = {
    {"report gone", false, false, false},
    {"no printer any more", true, true, true},
};

class HandedOverErrorTest : public ::testing::TestWithParam<HandOverRow> {
 protected:
  TempDir dir;
  CurrentDirectory inDir{dir.Path()};
  RecordingPrinter printer;
  RunState run{printer};
  RecordedSettingsView view;
};

TEST_P(HandedOverErrorTest, IsRaisedWhenTheReportIsGoneOrTheSettingsFail) {
  const std::string failure = "The printer did not take the whole job: gone";
  const HandOverRow& c = GetParam();
  std::filesystem::remove(dir.Path() / "REPORT.TXT");
  if (c.reportThere) dir.Write("REPORT.TXT", "line\r\n");
  printer.noPrinter = c.noPrinter;
  try {
    FormCreate(run, {"REPORT.TXT", "", ""}, view, Exception(failure));
    ADD_FAILURE() << "the handed-over error must be raised";
  } catch (const Exception& e) {
    EXPECT_EQ(e.what(), failure);
  }
  EXPECT_EQ(run.BatchMode, c.batchAfter);
  EXPECT_EQ(view.fileName, "REPORT.TXT") << "the dialog holds the report handed over";
  EXPECT_EQ(printer.Pages(), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, HandedOverErrorTest, ::testing::ValuesIn(kHandOverRows),
                         kestor::test::ByRowName{});

}  // namespace
