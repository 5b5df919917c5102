// The print-setup dialog of the main dialog on a private scheduler with two queues: the chosen
// queue and orientation take the next prints, until the settings are applied again.
#include "platform/qt/print_setup.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <ostream>

#include "dialog_fixture.h"
#include "platform/qt/qt_printer.h"
#include "sandbox_environment.h"
#include "support/row_name.h"
#include "ui/form1.h"
#include "unit/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using kestor::test::CupsSandbox;
using kestor::test::PdfInfo;
using kestor::test::PdfText;

// In the print-setup dialog: picks the queue and, when asked, landscape in its page properties.
void ChooseInSetupDialog(const QString& queue, bool landscape) {
  // Called before the click that opens the dialog, because the modal dialog blocks until one of
  // the handlers accepts or rejects it.
  OnModal("QPrintDialog", [=](QWidget* dialog) {
    auto* printers = dialog->findChild<QComboBox*>(QStringLiteral("printers"));
    ASSERT_NE(printers, nullptr);
    // findText gives -1 for a queue the dialog doesn't list, and the assert then stops the handler
    // with the queue's name in the message.
    const int index = printers->findText(queue);
    ASSERT_GE(index, 0) << queue.toStdString();
    printers->setCurrentIndex(index);
    if (landscape) {
      // The properties handler is registered before the properties button is clicked, because that
      // dialog is modal too and blocks until it is accepted.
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
    // Written after DialogTest::SetUp, which the test relies on for the inherited temp directory.
    report = dir.Write("REPORT.TXT", "a line of the report\r\n");
  }
  // Prints from the dialog and gives the page size of the job the queue received.
  kestor::test::PdfPageSize PrintAndRead(TForm1& form, CupsSandbox::Queue queue) {
    // Jobs are counted per queue, so jobs on other queues don't satisfy the wait.
    const std::size_t before = Sandbox().StoredJobs(queue).size();
    form.Button4->click();
    const auto jobs = Sandbox().WaitForJobs(before + 1, std::chrono::seconds(30), queue);
    // Returns an empty size when no new job came or the job has no pages, so the orientation
    // checks in the test fail.
    if (jobs.size() <= before) return {};
    const auto info = PdfInfo(jobs.back());
    return info.pageSizes.empty() ? kestor::test::PdfPageSize{} : info.pageSizes.front();
  }

  std::string report;
};

TEST_F(PrintSetupTest, ChosenQueueTakesTheNextPrintsAndCancelChangesNothing) {
  TForm1 form(run, printer, RunStartup(run, {"REPORT.TXT", "menu", ""}).shown);
  ASSERT_TRUE(form.Button4->isEnabled());
  // Picks the second queue but rejects, so the destination must stay "capture".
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
  TForm1 form(run, printer, RunStartup(run, {"REPORT.TXT", "menu", ""}).shown);
  ChooseInSetupDialog(QStringLiteral("capture"), true);
  form.Button6->click();
  EXPECT_EQ(printer.Orientation(), TPrinterOrientation::poLandscape);
  // The landscape chosen in the dialog changes only the printer, not the stored settings.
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

// A queue whose driver prints on both sides, kept disabled: its jobs wait at the scheduler with
// their attributes and never reach a printer.
constexpr const char* kDuplexQueue = "duplex";

void AddDuplexQueue() {
  // The static flag adds the queue once per process; the queue then stays in the sandbox for every
  // later test that asks for it.
  static bool added = false;
  if (added) return;
  const kestor::test::EnvMap env = Sandbox().Environment();
  const auto run = [&](std::vector<std::string> argv) {
    const auto result = kestor::test::RunProcess(argv, env);
    ASSERT_EQ(result.exitCode, 0) << argv[0] << ": " << result.err;
  };
  run({"/usr/sbin/lpadmin", "-p", kDuplexQueue, "-v", "socket://127.0.0.1:9", "-P",
       KESTOR_SOURCE_DIR "/tests/platform/duplex.ppd", "-E"});
  // Disabling the queue keeps its jobs held at the scheduler, where their attributes can still be
  // read.
  run({"/usr/sbin/cupsdisable", kDuplexQueue});
  added = true;
}

// A row of the print-setup options: what the user sets on which queue, and the attribute the
// job then has at the scheduler.
struct JobOptionRow {
  const char* queue;
  // Sets the option in the open print dialog after the queue is chosen.
  std::function<void(QWidget* dialog)> set;
  const char* attribute;
  const char* value;
};

void PrintTo(const JobOptionRow& row, std::ostream* os) {
  *os << row.attribute << '=' << row.value << " on " << row.queue;
}

// Finds a radio button by name and asserts that it exists and is enabled, so a missing or disabled
// option fails the row instead of being skipped.
void Click(QWidget* dialog, const char* name) {
  auto* button = dialog->findChild<QRadioButton*>(QLatin1String(name));
  ASSERT_NE(button, nullptr) << name;
  ASSERT_TRUE(button->isEnabled()) << name;
  button->click();
}

class PrintSetupOptionsTest : public PrintSetupTest,
                              public ::testing::WithParamInterface<JobOptionRow> {};

TEST_P(PrintSetupOptionsTest, ChoiceReachesTheJobAtTheScheduler) {
  const JobOptionRow& row = GetParam();
  AddDuplexQueue();
  TForm1 form(run, printer, RunStartup(run, {"REPORT.TXT", "menu", ""}).shown);
  OnModal("QPrintDialog", [&row](QWidget* dialog) {
    auto* printers = dialog->findChild<QComboBox*>(QStringLiteral("printers"));
    printers->setCurrentIndex(printers->findText(QString::fromLatin1(row.queue)));
    row.set(dialog);
    QMetaObject::invokeMethod(dialog, "accept");
  });
  form.Button6->click();
  // Checks that the chosen queue took effect before the print.
  ASSERT_EQ(printer.Destination(), row.queue);

  // The new job is looked for among the scheduler's jobs, so its attributes can be read back after
  // the print.
  const std::size_t before = Sandbox().SchedulerJobs().size();
  form.Button4->click();
  const auto jobs = Sandbox().SchedulerJobs();
  ASSERT_EQ(jobs.size(), before + 1) << "the print made one job";
  // The attribute named in the row must hold the row's value on the new job.
  EXPECT_EQ(Sandbox().JobAttributes(jobs.back().id)[row.attribute], row.value);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, PrintSetupOptionsTest,
    ::testing::Values(JobOptionRow{"capture",
                                   [](QWidget* d) {
                                     d->findChild<QSpinBox*>(QStringLiteral("copies"))->setValue(2);
                                   },
                                   "copies", "2"},
                      JobOptionRow{kDuplexQueue, [](QWidget* d) { Click(d, "duplexLong"); },
                                   "sides", "two-sided-long-edge"},
                      JobOptionRow{kDuplexQueue, [](QWidget* d) { Click(d, "duplexShort"); },
                                   "sides", "two-sided-short-edge"},
                      JobOptionRow{kDuplexQueue, [](QWidget* d) { Click(d, "noDuplex"); }, "sides",
                                   "one-sided"}),
    [](const auto& info) {
      // Names each row by attribute, value and queue, through RowName.
      return kestor::test::RowName(std::string(info.param.attribute) + ' ' + info.param.value +
                                   " on " + info.param.queue);
    });

TEST_F(PrintSetupTest, PrintToFileWritesTheJobsPdfThereAndNothingToTheScheduler) {
  TForm1 form(run, printer, RunStartup(run, {"REPORT.TXT", "menu", ""}).shown);
  const fs::path pdf = fs::path(dir.Path()) / "отчёт.pdf";
  OnModal("QPrintDialog", [&pdf](QWidget* dialog) {
    auto* printers = dialog->findChild<QComboBox*>(QStringLiteral("printers"));
    // The last entry in the list is taken to be the "Print to File (PDF)" one.
    printers->setCurrentIndex(printers->count() - 1);  // "Print to File (PDF)"
    auto* copies = dialog->findChild<QSpinBox*>(QStringLiteral("copies"));
    // With a file chosen as the destination, both the copies box and the duplex group are expected
    // to be disabled.
    EXPECT_FALSE(copies->isEnabled()) << "a file holds the document once";
    EXPECT_FALSE(dialog->findChild<QGroupBox*>(QStringLiteral("duplex"))->isEnabled());
    dialog->findChild<QLineEdit*>(QStringLiteral("filename"))
        ->setText(QString::fromStdString(pdf.string()));
    QMetaObject::invokeMethod(dialog, "accept");
  });
  form.Button6->click();

  const std::size_t before = Sandbox().SchedulerJobs().size();
  form.Button4->click();
  ASSERT_TRUE(fs::exists(pdf));
  EXPECT_NE(PdfText(pdf).find("a line of the report"), std::string::npos);
  EXPECT_EQ(PdfInfo(pdf).pages, 1);
  EXPECT_EQ(Sandbox().SchedulerJobs().size(), before) << "nothing went to the scheduler";
  // The temp directory then holds exactly two entries, the report and the PDF.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 2)
      << "the report and the PDF, no temporary file left";
  EXPECT_TRUE(fs::exists(report));
}

TEST_F(PrintSetupTest, OptionsKestorDoesNotHonourAreNotOffered) {
  AddDuplexQueue();
  TForm1 form(run, printer, RunStartup(run, {"REPORT.TXT", "menu", ""}).shown);
  OnModal("QPrintDialog", [](QWidget* dialog) {
    auto* printers = dialog->findChild<QComboBox*>(QStringLiteral("printers"));
    printers->setCurrentIndex(printers->findText(QString::fromLatin1(kDuplexQueue)));
    EXPECT_NE(printers->findText(QStringLiteral("Print to File (PDF)")), -1);
    // Shown when the user opens its pane and tab: neither it nor a widget around it is hidden.
    const auto shown = [dialog](const char* name) {
      const QWidget* widget = dialog->findChild<QWidget*>(QLatin1String(name));
      if (widget == nullptr) return false;
      // Walks from the widget up to the dialog. A hidden ancestor counts against being shown
      // unless it is a page of a QStackedWidget (another tab) or the QPrintSettingsOutput pane,
      // because those are hidden only until the user opens them.
      for (; widget != nullptr && widget != dialog; widget = widget->parentWidget()) {
        const bool otherTab = widget->parentWidget()->inherits("QStackedWidget");
        const bool pane = widget->objectName() == QLatin1String("QPrintSettingsOutput");
        if (widget->isHidden() && !otherTab && !pane) return false;
      }
      return true;
    };
    EXPECT_TRUE(shown("copies"));
    EXPECT_TRUE(shown("duplex"));
    // Controls for print range, page set, collate, reverse and colour mode must not be reachable.
    for (const char* name : {"gbPrintRange", "pageSetCombo", "collate", "reverse", "colorMode"}) {
      EXPECT_FALSE(shown(name)) << name;
    }
    OnModal("QPrintPropertiesDialog", [](QWidget* properties) {
      EXPECT_TRUE(properties->findChild<QWidget*>(QStringLiteral("pageSizeCombo"))
                      ->isVisibleTo(properties));
      EXPECT_TRUE(
          properties->findChild<QWidget*>(QStringLiteral("landscape"))->isVisibleTo(properties));
      for (const char* name : {"topMargin", "leftMargin", "pagesPerSheetCombo"}) {
        EXPECT_FALSE(properties->findChild<QWidget*>(QLatin1String(name))->isVisibleTo(properties))
            << name;
      }
      auto* tabs = properties->findChild<QTabWidget*>(QStringLiteral("tabs"));
      // Only the driver-options and job-options tabs are hidden; every other tab stays visible.
      for (int i = 0; i < tabs->count(); ++i) {
        const bool driverOrJob = tabs->widget(i)->inherits("QCupsJobWidget") ||
                                 tabs->widget(i)->objectName() == "cupsPropertiesPage";
        EXPECT_EQ(tabs->isTabVisible(i), !driverOrJob) << tabs->tabText(i).toStdString();
      }
      QMetaObject::invokeMethod(properties, "reject");
    });
    // Opens the properties dialog, whose handler above checks it and then rejects it, and then
    // rejects the print dialog too, so nothing is changed.
    dialog->findChild<QPushButton*>(QStringLiteral("properties"))->click();
    QMetaObject::invokeMethod(dialog, "reject");
  });
  form.Button6->click();
}

}  // namespace
