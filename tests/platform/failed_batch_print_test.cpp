// The dialog after a batch print that failed: it holds the report handed over with the run's
// words, prints it once the printer is back, and deletes that report and no other file.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QButtonGroup>
#include <QLineEdit>
#include <QPushButton>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "dialog_fixture.h"
#include "platform/exceptions.h"
#include "platform/qt/qt_clipboard.h"
#include "sandbox_environment.h"
#include "ui/form1.h"
#include "ui/form2.h"

namespace {

namespace fs = std::filesystem;

class FailedBatchPrintTest : public DialogTest {
 protected:
  // Clicks a button that prints and gives the number of stored jobs once the job came.
  std::size_t PrintWith(QPushButton* button) {
    const std::size_t before = Sandbox().StoredJobs().size();
    button->click();
    return Sandbox().WaitForJobs(before + 1).size() - before;
  }
};

// No printer when the report was handed over (here a default that names a missing queue, as
// when the scheduler is down): the dialog shows the report, 12 points and landscape; once the
// printer is there, "Печать" prints it in landscape and deletes it.
TEST_F(FailedBatchPrintTest, NoPrinterLeavesTheReportAndTheRunsWordsInTheDialog) {
  const std::string report = dir.Write("REPORT.TXT", "line\r\n");
  ::setenv("LPDEST", "ghost", 1);
  const StartupResult start = RunStartup(run, {"REPORT.TXT", "12", "L"});
  ::unsetenv("LPDEST");
  ASSERT_TRUE(start.error);
  auto form = std::make_unique<TForm1>(run, printer, start.shown);
  EXPECT_EQ(form->Edit3->text().toStdString(), "REPORT.TXT");
  EXPECT_EQ(form->Edit2->text().toStdString(), "12");
  EXPECT_TRUE(form->RadioGroup1Items()->button(1)->isChecked());
  EXPECT_TRUE(form->Button4->isEnabled());
  EXPECT_TRUE(fs::exists(report));

  ASSERT_EQ(PrintWith(form->Button4), 1u) << Sandbox().Diagnostics();
  const kestor::test::PdfInfoResult info = kestor::test::PdfInfo(Sandbox().StoredJobs().back());
  ASSERT_FALSE(info.pageSizes.empty());
  EXPECT_GT(info.pageSizes[0].width, info.pageSizes[0].height) << "landscape";
  EXPECT_FALSE(fs::exists(report));
}

// After a failed batch print another file printed, copied or previewed from the dialog stays,
// the report handed over under another name too; the report itself goes once printed whole.
TEST_F(FailedBatchPrintTest, OnlyTheReportHandedOverIsDeleted) {
  const std::string report = dir.Write("REPORT.TXT", "report\r\n");
  const std::string other = dir.Write("OTHER.TXT", "other\r\n");
  TForm2 preview(printer);
  platform::QtClipboard clipboard;
  auto form =
      std::make_unique<TForm1>(run, printer,
                               RunStartup(run, {"REPORT.TXT", "", ""},
                                          Exception("The printer did not accept the job: refused"))
                                   .shown);
  form->ConnectOutputs(preview, clipboard);
  ASSERT_TRUE(run.BatchMode);

  for (const std::string& typed : {std::string("OTHER.TXT"), report}) {
    SCOPED_TRACE(typed);
    form->Edit3->setText(QString::fromStdString(typed));
    EXPECT_EQ(PrintWith(form->Button4), 1u) << Sandbox().Diagnostics();
    form->Button7->click();
    form->Button8->click();
    EXPECT_TRUE(preview.isVisible());
    EXPECT_TRUE(fs::exists(other));
    EXPECT_TRUE(fs::exists(report));
  }

  form->Edit3->setText(QStringLiteral("REPORT.TXT"));
  EXPECT_EQ(PrintWith(form->Button4), 1u) << Sandbox().Diagnostics();
  EXPECT_FALSE(fs::exists(report));
  EXPECT_TRUE(fs::exists(other));
  preview.hide();
}

}  // namespace
