// Which of a destination's saved options go into kestor's jobs: all that lp would pass, except
// those that would change the layout kestor computed.
#include <gtest/gtest.h>

#include "platform/cups/cups_destination.h"

namespace {

using platform::DestinationPaper;
using platform::PassesToJob;

TEST(JobOptionsTest, LayoutOptionsStayOutAndPaperOnlyWhereItIsTheLaidOutOne) {
  const DestinationPaper a4;  // 210 x 297 mm
  const DestinationPaper letter{.widthMm = 215.9, .lengthMm = 279.4};
  struct Row {
    const char* name;
    const char* value;
    const DestinationPaper& paper;
    bool passes;
  } const rows[] = {
      // How and where the pages come out: the user's choice, as with lp.
      {"sides", "two-sided-long-edge", a4, true},
      {"Duplex", "DuplexNoTumble", a4, true},
      {"output-bin", "face-up", a4, true},
      {"InputSlot", "Tray2", a4, true},
      {"media-source", "tray-2", a4, true},
      {"copies", "2", a4, true},
      {"printer-resolution", "300dpi", a4, true},
      {"print-color-mode", "monochrome", a4, true},
      {"job-sheets", "none,none", a4, true},
      // The paper kestor laid out on, by any of its names, may go along.
      {"media", "A4", a4, true},
      {"media", "iso_a4_210x297mm", a4, true},
      {"media", "A4,Upper", a4, true},
      {"PageSize", "A4", a4, true},
      {"media", "Letter", letter, true},
      // Another paper would have the job scaled or cut: kestor's paper holds.
      {"media", "A5", a4, false},
      {"media", "Letter", a4, false},
      {"media", "A4", letter, false},
      {"PageSize", "Legal", a4, false},
      {"PageRegion", "A3", a4, false},
      {"media", "tray-2", a4, false},  // not a size at all
      {"media-col", "{media-size={x-dimension=14800 y-dimension=21000}}", a4, false},
      // Turning, scaling, moving or several pages to a sheet.
      {"orientation-requested", "4", a4, false},
      {"landscape", "", a4, false},
      {"number-up", "2", a4, false},
      {"Number-Up", "4", a4, false},
      {"number-up-layout", "btlr", a4, false},
      {"fit-to-page", "true", a4, false},
      {"print-scaling", "fit", a4, false},
      {"scaling", "80", a4, false},
      {"page-left", "36", a4, false},
      {"mirror", "true", a4, false},
      {"cpi", "12", a4, false},
      // A part of the report only, while the report file is deleted afterwards.
      {"page-ranges", "1-2", a4, false},
      {"page-set", "odd", a4, false},
      // The job's name is kestor's own.
      {"job-name", "other", a4, false},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(PassesToJob(row.name, row.value, row.paper), row.passes)
        << row.name << "=" << row.value << " on " << row.paper.widthMm << " mm wide paper";
  }
}

}  // namespace
