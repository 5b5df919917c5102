// The print-setup dialog of the main dialog on a private scheduler with two queues: the chosen
// queue and orientation take the next prints, until the settings are applied again.
#include "platform/qt/print_setup.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <filesystem>
#include <functional>

#include "dialog_fixture.h"
#include "platform/qt/qt_printer.h"
#include "sandbox_environment.h"
#include "ui/form1.h"
#include "unit/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using kestor::test::CupsSandbox;
using kestor::test::PdfInfo;

// In the print-setup dialog: picks the queue and, when asked, landscape in its page properties.
void ChooseInSetupDialog(const QString& queue, bool landscape) {
  OnModal("QPrintDialog", [=](QWidget* dialog) {
    auto* printers = dialog->findChild<QComboBox*>(QStringLiteral("printers"));
    ASSERT_NE(printers, nullptr);
    const int index = printers->findText(queue);
    ASSERT_GE(index, 0) << queue.toStdString();
    printers->setCurrentIndex(index);
    if (landscape) {
      OnModal("QPrintPropertiesDialog", [](QWidget* properties) {
        auto* item = properties->findChild<QRadioButton*>(QStringLiteral("landscape"));
        ASSERT_NE(item, nullptr);
        item->click();
        QMetaObject::invokeMethod(properties, "accept");
      });
      dialog->findChild<QPushButton*>(QStringLiteral("properties"))->click();
    }
    QMetaObject::invokeMethod(dialog, "accept");
  });
}

class PrintSetupTest : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    report = dir.Write("REPORT.TXT", "a line of the report\r\n");
  }
  // Prints from the dialog and gives the page size of the job the queue received.
  kestor::test::PdfPageSize PrintAndRead(TForm1& form, CupsSandbox::Queue queue) {
    const std::size_t before = Sandbox().StoredJobs(queue).size();
    form.Button4->click();
    const auto jobs = Sandbox().WaitForJobs(before + 1, std::chrono::seconds(30), queue);
    if (jobs.size() <= before) return {};
    const auto info = PdfInfo(jobs.back());
    return info.pageSizes.empty() ? kestor::test::PdfPageSize{} : info.pageSizes.front();
  }

  std::string report;
};

TEST_F(PrintSetupTest, ChosenQueueTakesTheNextPrintsAndCancelChangesNothing) {
  TForm1 form(run, RunStartup(run, {"REPORT.TXT", "menu", ""}));
  ASSERT_TRUE(form.Button4->isEnabled());
  OnModal("QPrintDialog", [](QWidget* dialog) {
    dialog->findChild<QComboBox*>(QStringLiteral("printers"))->setCurrentIndex(1);
    QMetaObject::invokeMethod(dialog, "reject");
  });
  form.Button6->click();
  EXPECT_EQ(printer.Destination(), "capture");

  ChooseInSetupDialog(QString::fromLatin1(CupsSandbox::kSecondQueueName), false);
  form.Button6->click();
  EXPECT_EQ(printer.Destination(), CupsSandbox::kSecondQueueName);
  const auto page = PrintAndRead(form, CupsSandbox::Queue::kSecond);
  EXPECT_LT(page.width, page.height);  // portrait, as the settings say
  EXPECT_TRUE(fs::exists(report));     // a print from the dialog keeps the file
}

TEST_F(PrintSetupTest, OrientationChosenThereHoldsUntilTheNextOrientationOrFontChange) {
  TForm1 form(run, RunStartup(run, {"REPORT.TXT", "menu", ""}));
  ChooseInSetupDialog(QStringLiteral("capture"), true);
  form.Button6->click();
  EXPECT_EQ(printer.Orientation(), TPrinterOrientation::poLandscape);
  EXPECT_FALSE(run.Settings.Landscape());  // the dialog's choice is not a setting
  auto page = PrintAndRead(form, CupsSandbox::Queue::kDefault);
  EXPECT_GT(page.width, page.height);
  page = PrintAndRead(form, CupsSandbox::Queue::kDefault);
  EXPECT_GT(page.width, page.height);  // still, for every print of the run

  // Landscape and back to portrait in the group: the settings' orientation is applied again.
  form.RadioGroup1Items()->button(1)->click();
  form.RadioGroup1Items()->button(0)->click();
  page = PrintAndRead(form, CupsSandbox::Queue::kDefault);
  EXPECT_LT(page.width, page.height);
  EXPECT_TRUE(fs::exists(report));
}

}  // namespace
