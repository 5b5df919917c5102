// Form1 after start-up: what it shows of the settings and the file handed over, with the real
// widgets and the real printer on a private scheduler.
#include "ui/form1.h"

#include <gtest/gtest.h>

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <filesystem>

#include "app/settings.h"
#include "platform/qt_printer.h"
#include "unit/temp_dir.h"

namespace {

class Form1Test : public ::testing::Test {
 protected:
  void SetUp() override {
    UsePrinter(printer);
    BatchMode = false;
  }

  TempDir dir;
  CurrentDirectory inDir{dir.Path()};
  platform::QtCupsPrinter printer;
};

TEST_F(Form1Test, DialogShowsTheSettingsAndWhetherTheFileIsReady) {
  const std::string report = dir.Write("REPORT.TXT", "line\r\n");
  const struct {
    CommandLine words;
    bool ready;
    const char* size;
    int orientation;
  } cases[] = {
      {{"MISSING.TXT", "14", ""}, false, "14", 0},
      {{"REPORT.TXT", "menu", "L"}, true, "10", 1},
      {{"", "", ""}, false, "10", 0},
  };
  for (const auto& c : cases) {
    Settings = TSettingsRec{};
    TForm1 form(c.words);
    SCOPED_TRACE(c.words.fileName);
    EXPECT_FALSE(form.BatchPrinted());
    EXPECT_FALSE(BatchMode);
    EXPECT_EQ(form.Edit3->text().toStdString(), c.words.fileName);
    EXPECT_EQ(form.Button4->isEnabled(), c.ready);
    EXPECT_EQ(form.Button7->isEnabled(), c.ready);
    EXPECT_EQ(form.Button8->isEnabled(), c.ready);
    EXPECT_EQ(form.Edit1->text().toStdString(), "Courier New");
    EXPECT_EQ(form.Edit2->text().toStdString(), c.size);
    EXPECT_EQ(form.Edit4->text().toStdString(), "0");
    const auto items = form.RadioGroup1->findChildren<QRadioButton*>();
    ASSERT_EQ(items.size(), 2);
    EXPECT_TRUE(items[c.orientation]->isChecked());
    EXPECT_EQ(Settings.Landscape(), c.orientation == 1);
    EXPECT_EQ(printer.Orientation() == TPrinterOrientation::poLandscape, c.orientation == 1);
  }
  EXPECT_TRUE(std::filesystem::exists(report));
}

}  // namespace
