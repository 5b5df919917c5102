// The dialogs of both windows on a real window manager (openbox on Xvfb) under a Russian locale:
// each comes up above the preview, which is kept above all other windows, overlaps the main
// dialog and is maximised; and Qt's own buttons in them speak Russian.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <memory>
#include <ostream>
#include <sstream>

#include "dialog_fixture.h"
#include "platform/qt/qt_clipboard.h"
#include "sandbox_environment.h"
#include "support/row_name.h"
#include "ui/form1.h"
#include "ui/form2.h"

namespace {

using kestor::test::CurrentEnvironment;
using kestor::test::RunProcess;

// The client windows as the window manager stacks them, bottom first.
std::vector<WId> Stacking() {
  const auto answer = RunProcess({"xprop", "-root", "-notype", "_NET_CLIENT_LIST_STACKING"},
                                 CurrentEnvironment(), "/", std::chrono::seconds(5));
  std::vector<WId> windows;
  std::istringstream words(answer.out.substr(std::min(answer.out.find('#'), answer.out.size())));
  std::string word;
  while (words >> word) {
    if (word.rfind("0x", 0) == 0) windows.push_back(std::stoul(word, nullptr, 16));
  }
  return windows;
}

// Where a window is in the stacking order; -1 while the window manager does not list it.
int StackIndex(const std::vector<WId>& stacking, WId window) {
  const auto at = std::find(stacking.begin(), stacking.end(), window);
  return at == stacking.end() ? -1 : static_cast<int>(at - stacking.begin());
}

// A dialog of one of the windows: the class that comes up, and how the user opens it there.
struct DialogRow {
  const char* name;
  bool fromPreview;
  const char* dialogClass;
  std::function<void(TForm1&, TForm2&)> open;
};

void PrintTo(const DialogRow& row, std::ostream* os) { *os << row.name; }

class DesktopTest : public DialogTest {
 protected:
  void SetUp() override {
    dir.Write("REPORT.TXT", "a line of the report\r\n");
    form1 =
        std::make_unique<TForm1>(run, printer, RunStartup(run, {"REPORT.TXT", "menu", ""}).shown);
    preview = std::make_unique<TForm2>(printer);
    form1->ConnectOutputs(*preview, clipboard);
    form1->show();
    form1->Button8->click();  // "Просмотр"
    preview->showMaximized();
    const bool up = QTest::qWaitFor(
        [this] {
          const auto stacking = Stacking();
          return preview->isMaximized() && StackIndex(stacking, form1->winId()) >= 0 &&
                 StackIndex(stacking, preview->winId()) > StackIndex(stacking, form1->winId());
        },
        10000);
    ASSERT_TRUE(up) << "the preview did not come up maximised above the main dialog";
  }
  void TearDown() override { Sandbox().Accept(); }

  // Opens the row's dialog from its window, made the active one first, as the user's click does.
  void Open(const DialogRow& row) {
    QWidget* window = row.fromPreview ? static_cast<QWidget*>(preview.get()) : form1.get();
    // As a task bar or Alt+Tab does it: asking the window manager, which may keep the focus on
    // the window above (openbox does for the main dialog under the maximised preview).
    RunProcess({"xdotool", "windowactivate", std::to_string(window->winId())}, CurrentEnvironment(),
               "/", std::chrono::seconds(5));
    (void)QTest::qWaitForWindowActive(window, 1000);
    row.open(*form1, *preview);
  }

  platform::QtClipboard clipboard;
  std::unique_ptr<TForm1> form1;
  std::unique_ptr<TForm2> preview;
};

// A print the scheduler refuses, so that the error box comes up.
void FailedPrint(QPushButton* print) {
  Sandbox().Reject();
  print->click();
}

const DialogRow kDialogs[] = {
    {"font from the main dialog", false, "QFontDialog",
     [](TForm1& f, TForm2&) { f.Button1->click(); }},
    {"file from the main dialog", false, "QFileDialog",
     [](TForm1& f, TForm2&) { f.Button5->click(); }},
    {"print setup from the main dialog", false, "QPrintDialog",
     [](TForm1& f, TForm2&) { f.Button6->click(); }},
    {"error box from the main dialog", false, "QMessageBox",
     [](TForm1& f, TForm2&) { FailedPrint(f.Button4); }},
    {"print setup from the preview", true, "QPrintDialog",
     [](TForm1&, TForm2& p) { p.BitBtn2->click(); }},
    {"error box from the preview", true, "QMessageBox",
     [](TForm1&, TForm2& p) { FailedPrint(p.BitBtn1); }},
};

class DialogStackingTest : public DesktopTest, public ::testing::WithParamInterface<DialogRow> {};

TEST_P(DialogStackingTest, DialogComesUpAboveTheMaximisedPreview) {
  const DialogRow& row = GetParam();
  bool seen = false;
  OnModal(row.dialogClass, [&](QWidget* dialog) {
    seen = true;
    int dialogAt = -1, previewAt = -1;
    (void)QTest::qWaitFor(
        [&] {
          const auto stacking = Stacking();
          dialogAt = StackIndex(stacking, dialog->winId());
          previewAt = StackIndex(stacking, preview->winId());
          return dialogAt >= 0 && dialogAt > previewAt;
        },
        5000);
    EXPECT_GT(dialogAt, previewAt) << "the dialog is under the preview (stacking index " << dialogAt
                                   << " against " << previewAt << ")";
    QMetaObject::invokeMethod(dialog, "reject");
  });
  Open(row);
  EXPECT_TRUE(seen);
}

INSTANTIATE_TEST_SUITE_P(Rows, DialogStackingTest, ::testing::ValuesIn(kDialogs),
                         kestor::test::ByRowName{});

// The texts of the standard buttons of a dialog's button boxes.
QStringList ButtonTexts(QWidget* dialog) {
  QStringList texts;
  for (const auto* box : dialog->findChildren<QDialogButtonBox*>()) {
    for (const auto* button : box->buttons()) texts << button->text().remove(u'&');
  }
  return texts;
}

// A dialog and a button Qt itself names there, in Russian. (The error box has only "OK", which
// Qt's Russian translation keeps as it is.)
struct RussianRow {
  DialogRow dialog;
  const char* button;
};

void PrintTo(const RussianRow& row, std::ostream* os) { *os << row.dialog.name; }

class QtDialogsInRussianTest : public DesktopTest,
                               public ::testing::WithParamInterface<RussianRow> {};

TEST_P(QtDialogsInRussianTest, QtsOwnButtonsSpeakRussian) {
  const RussianRow& row = GetParam();
  QStringList texts;
  OnModal(row.dialog.dialogClass, [&texts](QWidget* dialog) {
    texts = ButtonTexts(dialog);
    QMetaObject::invokeMethod(dialog, "reject");
  });
  Open(row.dialog);
  EXPECT_TRUE(texts.contains(QString::fromUtf8(row.button))) << texts.join(u',').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Rows, QtDialogsInRussianTest,
                         ::testing::Values(RussianRow{kDialogs[0], "Отмена"},
                                           RussianRow{kDialogs[1], "Отмена"},
                                           RussianRow{kDialogs[2], "Отмена"}),
                         [](const auto& info) {
                           return kestor::test::RowName(info.param.dialog.name);
                         });

}  // namespace
