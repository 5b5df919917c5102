// The preview window and the clipboard on real widgets (offscreen Qt), printing through the
// private scheduler and read back from what the printer received.
#include "ui/form2.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <filesystem>
#include <ostream>

#include "output/copy_to_clipboard.h"
#include "output/open_preview.h"
#include "platform/exceptions.h"
#include "platform/qt/qt_clipboard.h"
#include "platform/qt/qt_printer.h"
#include "platform/win1251.h"
#include "sandbox_environment.h"
#include "startup/run_state.h"
#include "support/row_name.h"
#include "ui/form1.h"
#include "unit/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

// Each test gets a fresh temp directory, printer, run state, clipboard and preview form. The run
// state and the form are declared after the printer, so they are built after it and destroyed
// before it.
class Form2Test : public ::testing::Test {
 protected:
  // Every test starts from the default settings, so an indent, font or orientation set by one test
  // never carries into the next.
  void SetUp() override { run.Settings = TSettingsRec::Defaults(); }
  // Aborting here closes any print job a test left open on this printer before the fixture is torn
  // down, as the test that begins a document by hand does.
  void TearDown() override { printer.Abort(); }

  // Fills the preview from a file of `bytes`, as "Просмотр" does.
  void Preview(const std::string& bytes) {
    // Writes the bytes to r.txt, builds a request for that file and fills the form with the
    // settings' font as it stands at this call, so a font changed later shows only after another
    // Preview.
    OpenPreview(run.Request(dir.Write("r.txt", bytes)), run.Settings.Font(), form);
  }

  // Clicks the print button and gives the job the printer received, or nothing when none came.
  std::optional<fs::path> ClickPrint() {
    // Counting the stored jobs before the click lets the wait below look for exactly one new job,
    // even when earlier tests left jobs in the shared sandbox.
    const std::size_t before = Sandbox().StoredJobs().size();
    QTest::mouseClick(form.BitBtn1, Qt::LeftButton);
    // A printer still printing after the click holds an open or refused job, so there is no
    // finished job to read back.
    if (printer.Printing()) return std::nullopt;
    // The wait can return fewer jobs than asked for, so the size is checked before the newest,
    // last job is taken.
    const std::vector<fs::path> jobs = Sandbox().WaitForJobs(before + 1);
    if (jobs.size() <= before) return std::nullopt;
    return jobs.back();
  }

  TempDir dir;
  platform::QtCupsPrinter printer;
  RunState run{printer};
  platform::QtClipboard clipboard;
  TForm2 form{printer};
};

TEST_F(Form2Test, WindowIsBuiltAsDesignedAndHidden) {
  EXPECT_FALSE(form.isVisible());
  EXPECT_EQ(form.windowTitle().toStdString(), "просмотр файла");
  EXPECT_TRUE(form.windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_TRUE(form.windowFlags() & Qt::WindowMinimizeButtonHint);
  EXPECT_TRUE(form.windowFlags() & Qt::WindowMaximizeButtonHint);
  EXPECT_EQ(form.pos(), QPoint(90, 92));
  EXPECT_EQ(form.size(), QSize(559, 329));
  EXPECT_EQ(form.palette().color(QPalette::Window), QColor(192, 192, 192));
  EXPECT_EQ(form.BitBtn1->geometry(), QRect(8, 5, 28, 22));
  EXPECT_EQ(form.BitBtn2->geometry(), QRect(48, 5, 28, 22));
  EXPECT_FALSE(form.BitBtn1->icon().isNull());
  EXPECT_FALSE(form.BitBtn2->icon().isNull());
  EXPECT_TRUE(form.BitBtn1->text().isEmpty());
  for (const QPushButton* button : {form.BitBtn1, form.BitBtn2}) {
    // Renders each icon at 16 pixels in the normal and the disabled mode, so pixel (0, 15) is the
    // lower-left corner of the picture.
    const QImage normal = button->icon().pixmap(16, QIcon::Normal).toImage();
    const QImage disabled = button->icon().pixmap(16, QIcon::Disabled).toImage();
    EXPECT_EQ(qAlpha(normal.pixel(0, 15)), 0) << "the lower-left colour is transparent";
    EXPECT_EQ(qAlpha(disabled.pixel(0, 15)), 0);
    EXPECT_NE(normal, disabled) << "the disabled picture is a twin of its own";
  }

  const QPlainTextEdit& edit = *form.RichEdit1;
  EXPECT_EQ(edit.lineWrapMode(), QPlainTextEdit::NoWrap);
  EXPECT_EQ(edit.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  EXPECT_EQ(edit.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  EXPECT_FALSE(edit.isReadOnly());
  EXPECT_EQ(edit.palette().color(QPalette::Base), edit.palette().color(QPalette::ToolTipBase));
  // The form's next widget in the focus chain is the one that gets focus first when the window
  // opens.
  EXPECT_EQ(form.nextInFocusChain(), form.RichEdit1) << "the text control comes first";
}

TEST_F(Form2Test, PreviewShowsTheIndentedTextInTheSettingsFontNotThePrinters) {
  run.Settings.SetLeftIndent(3);
  run.Settings.SetFontName("Liberation Serif");
  run.Settings.SetFontSize(14);
  run.Settings.SetFontStyle(fsItalic);
  // The printer's face and size differ from the settings on purpose, so a preview that took the
  // printer's font would fail the checks below.
  printer.SetFont({.face = "DejaVu Sans", .points = 8});
  // The "s" suffix keeps the bytes after the zero byte in the std::string. The literal is split
  // after \x00 because a hex escape takes every hex digit after it, and "CD" would otherwise join
  // the escape. With a left indent of 3, each CR LF line becomes an LF line prefixed by three
  // spaces, the empty line included, and reading stops at the zero byte, so "CD" and "EF" never
  // show.
  Preview(
      "\x8f\xe0\xa8\xa2\xa5\xe2\r\n\r\nAB\x00"
      "CD\r\nEF"s);

  EXPECT_TRUE(form.isVisible());
  EXPECT_EQ(form.focusWidget(), form.RichEdit1);
  EXPECT_EQ(form.RichEdit1->toPlainText().toStdString(), "   Привет\n   \n   AB")
      << "every line indented, the text ends at the zero byte";
  const QFont font = form.RichEdit1->font();
  EXPECT_EQ(font.family().toStdString(), "Liberation Serif");
  EXPECT_EQ(font.pointSize(), 14);
  EXPECT_TRUE(font.italic());
  EXPECT_FALSE(font.bold());

  // A font chosen later shows only when the preview is filled again.
  run.Settings.SetFontName("Courier New");
  run.Settings.SetFontSize(9);
  run.Settings.SetFontStyle(fsBold);
  EXPECT_EQ(form.RichEdit1->font().family().toStdString(), "Liberation Serif");
  Preview("x");
  EXPECT_EQ(form.RichEdit1->font().family().toStdString(), "Courier New");
  EXPECT_EQ(form.RichEdit1->font().pointSize(), 9);
  EXPECT_TRUE(form.RichEdit1->font().bold());
  EXPECT_FALSE(form.RichEdit1->font().italic());
}

TEST_F(Form2Test, SecondPreviewReplacesTextInPlaceWithoutMovingOrActivating) {
  Preview("first");
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  // A user edit and a move made before the second preview; both must be handled by the reload
  // below.
  form.RichEdit1->appendPlainText("an edit");
  form.setGeometry(200, 150, 400, 300);
  // Another window is made active so the test can check that the second preview doesn't take
  // activation back.
  QWidget other;
  other.show();
  other.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&other));

  Preview("second");
  // Lets pending window events run, so a move or activation caused by the second preview would
  // show in the checks below.
  QApplication::processEvents();
  // The reload replaces the whole text, dropping the appended edit; the file's one line without a
  // line end still reads back with a trailing LF.
  EXPECT_EQ(form.RichEdit1->toPlainText().toStdString(), "second\n") << "edits are lost";
  EXPECT_EQ(form.geometry(), QRect(200, 150, 400, 300));
  EXPECT_EQ(QApplication::activeWindow(), &other);
}

TEST_F(Form2Test, ResizeKeepsTheTextControlToTheWindowWithAHeightFloor) {
  // The sizes count the window's frame, as the user sees the window.
  form.show();
  form.resize(400, 200);
  const QRect outer = form.frameGeometry();
  // The text control sits at (8, 32) and takes the frame width minus 20 and the frame height minus
  // 72.
  EXPECT_EQ(form.RichEdit1->geometry(), QRect(8, 32, outer.width() - 20, outer.height() - 72));
  // Asking for a height of 40 leaves a frame height of 80, and the text control's height is then
  // 80 - 72 = 8.
  form.resize(300, 40);
  EXPECT_EQ(form.frameGeometry().height(), 80);
  EXPECT_EQ(form.RichEdit1->geometry(), QRect(8, 32, form.frameGeometry().width() - 20, 8));
}

TEST_F(Form2Test, MissingFileGivesTheErrorAndNoWindow) {
  const std::string report = dir.Write("REPORT.TXT", "text\r\n");
  // Runs startup inside the temp directory so the relative name REPORT.TXT resolves to the file
  // written above.
  const CurrentDirectory inDir(dir.Path());
  TForm1 form1(run, printer, RunStartup(run, {"REPORT.TXT", "menu", ""}).shown);
  form1.ConnectOutputs(form, clipboard);
  ASSERT_TRUE(form1.Button8->isEnabled());
  // The file is removed after startup, so both buttons are still enabled but the file is gone when
  // they are clicked.
  fs::remove(report);
  testing::internal::CaptureStderr();
  form1.Button8->click();
  form1.Button7->click();
  // Each of the two clicks reports the missing file once on stderr, and neither opens the preview.
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "kestor: File not found.\nkestor: File not found.\n");
  EXPECT_FALSE(form.isVisible());
}

// A copy that fails after the file was opened leaves the clipboard empty, not with what it held
// before, which a paste would take for the report.
TEST_F(Form2Test, CopyFailingPartWayEmptiesTheClipboard) {
  // A process's memory opens for reading, but reading it at offset 0 fails with EIO.
  const fs::path link = dir.Path() / "REPORT.TXT";
  // A symbolic link named like the report makes the copy open /proc/self/mem as its file.
  fs::create_symlink("/proc/self/mem", link);
  // Seeds the clipboard, so text left over from before would show if the failed copy didn't empty
  // it.
  QGuiApplication::clipboard()->setText(QStringLiteral("earlier"));
  EXPECT_THROW(CopyToClipboard(run.Request(link.string()), clipboard), EInOutError);
  const QMimeData* item = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
  // An empty clipboard may show as no data at all or as data with no formats; the message prints
  // any text that remains.
  EXPECT_TRUE(item == nullptr || item->formats().isEmpty())
      << QGuiApplication::clipboard()->text().toStdString();
}

// The preview's face, like the printer's, keeps the first 31 characters of a longer name.
TEST_F(Form2Test, PreviewFaceKeepsTheFirst31Characters) {
  // A 40-character name; the face keeps its first 31 characters, ending at "Extr".
  run.Settings.SetFontName("Liberation Serif Condensed Extra Wide 40");
  Preview("x");
  EXPECT_EQ(form.RichEdit1->font().family().toStdString(), "Liberation Serif Condensed Extr");
}

struct ClipboardRow {
  const char* name;
  // The raw bytes written to the report file.
  std::string file;
  std::string text;   // UTF-8, LF ends
  std::string bytes;  // Windows-1251, CR LF ends
};
// Shown by its name in test listings.
void PrintTo(const ClipboardRow& row, std::ostream* os) { *os << row.name; }

// Every decoded text and every byte form ends with one line end, even for an empty file or a last
// line without its end, except when a zero byte cuts the item short: then there is no line end at
// all.
const ClipboardRow kClipboardRows[] = {
    {"empty file", "", "\n", "\r\n"},
    {"last line without its end", "AB\r\nCD", "AB\nCD\n", "AB\r\nCD\r\n"},
    {"last line with its end", "AB\r\nCD\r\n", "AB\nCD\n", "AB\r\nCD\r\n"},
    {"DOS letters and box pieces", "\x80\xAF\xE0 \xDA\xC4\xBF", "Апр -—-\n",
     "\xC0\xEF\xF0 -\x97-\r\n"},
    {"the item ends at a zero byte", "AB\0CD\r\nEF"s, "AB", "AB"},
};

class Form2ClipboardTest : public Form2Test, public ::testing::WithParamInterface<ClipboardRow> {};

// The clipboard is seeded first, so a copy that added its formats to the old item instead of
// replacing it would fail the formats check.
TEST_P(Form2ClipboardTest, ClipboardHoldsTheDecodedTextAndTheExactBytesAndNothingElse) {
  const ClipboardRow& c = GetParam();
  QGuiApplication::clipboard()->setText(QStringLiteral("earlier"));
  CopyToClipboard(run.Request(dir.Write("r.txt", c.file)), clipboard);
  const QMimeData* item = QGuiApplication::clipboard()->mimeData();
  ASSERT_NE(item, nullptr);
  // Exactly two formats in this order, so a stale "earlier" text or an extra format fails the row.
  EXPECT_EQ(item->formats(),
            (QStringList{QStringLiteral("text/plain"), platform::kWin1251TextMime}));
  EXPECT_EQ(item->text().toStdString(), c.text);
  EXPECT_EQ(item->data(platform::kWin1251TextMime).toStdString(), c.bytes);
}

// Names each instance by its row, through ByRowName.
INSTANTIATE_TEST_SUITE_P(Files, Form2ClipboardTest, ::testing::ValuesIn(kClipboardRows),
                         kestor::test::ByRowName{});

TEST_F(Form2Test, TypedTextIsWhatIsPrinted) {
  // The control's text is set and then typed into, so the check below shows that the print takes
  // the control's current content, edits included.
  form.RichEdit1->setPlainText(QStringLiteral("Итоги за март\n"));
  form.RichEdit1->moveCursor(QTextCursor::End);
  QTest::keyClicks(form.RichEdit1, "typed here");
  const std::optional<fs::path> job = ClickPrint();
  ASSERT_TRUE(job) << Sandbox().Diagnostics();
  const std::string text = kestor::test::PdfText(*job);
  EXPECT_NE(text.find("Итоги за март"), std::string::npos) << text;
  EXPECT_NE(text.find("typed here"), std::string::npos) << text;
  EXPECT_EQ(kestor::test::PdfInfo(*job).pages, 1);
}

TEST_F(Form2Test, JobIsNamedByTheTitleBeforeItAndTitledWithItsText) {
  const std::string firstText = "Отчёт о движении денежных средств за март\nвторая строка";
  form.RichEdit1->setPlainText(QString::fromStdString(firstText));
  ASSERT_TRUE(ClickPrint());
  // After the first print, the title is the whole text with LF turned into CR LF, a CR LF added at
  // the end, and converted to Windows-1251.
  EXPECT_EQ(printer.Title(), platform::Utf8ToWin1251(
                                 "Отчёт о движении денежных средств за март\r\nвторая строка\r\n"));
  form.RichEdit1->setPlainText(QStringLiteral("Итоги\nмарта и апреля 2026 года по счетам"));
  ASSERT_TRUE(ClickPrint());
  // Three prints in all: each job is named by the title the print before it left.
  ASSERT_TRUE(ClickPrint());

  const std::vector<std::string> names = Sandbox().JobNames();
  ASSERT_GE(names.size(), 3u);
  EXPECT_EQ(names[names.size() - 3], "") << "no title yet in this run";
  // Here "Отчёт" (5) + space + "о" (1) + space + "движении" (8) + space + "денежных" (8) + space +
  // "средс" (5) is 31 characters.
  EXPECT_EQ(names[names.size() - 2], "Отчёт о движении денежных средс")
      << "the first 31 characters";
  // A spooler's job name holds no control characters: the line end shows as two spaces.
  EXPECT_EQ(names.back(), "Итоги  марта и апреля 2026 года");
}

TEST_F(Form2Test, EmptiedControlPrintsOneBlankPage) {
  Preview("some text");
  form.RichEdit1->selectAll();
  QTest::keyClick(form.RichEdit1, Qt::Key_Delete);
  ASSERT_TRUE(form.RichEdit1->toPlainText().isEmpty());
  const std::optional<fs::path> job = ClickPrint();
  ASSERT_TRUE(job) << Sandbox().Diagnostics();
  EXPECT_EQ(kestor::test::PdfInfo(*job).pages, 1);
  // The find returns npos only when the page text is nothing but spaces, line ends and form feeds.
  EXPECT_EQ(kestor::test::PdfText(*job).find_first_not_of(" \n\f"), std::string::npos);
}

TEST_F(Form2Test, LongTextGoesOnOverPagesAtTheWholePrintableArea) {
  std::string report;
  // 150 lines are more than one page holds, so at least two pages are expected.
  for (int i = 1; i <= 150; ++i) report += "line " + std::to_string(i) + "\r\n";
  Preview(report);
  const std::optional<fs::path> job = ClickPrint();
  ASSERT_TRUE(job) << Sandbox().Diagnostics();
  const kestor::test::PdfInfoResult info = kestor::test::PdfInfo(*job);
  EXPECT_GE(info.pages, 2);
  const std::string text = kestor::test::PdfText(*job);
  EXPECT_NE(text.find("line 1\n"), std::string::npos);
  EXPECT_NE(text.find("line 150"), std::string::npos) << "nothing is lost at the page breaks";
}

// The lines pdftotext reads on the first page of a job.
int LinesOnFirstPage(const fs::path& job) {
  const std::string text = kestor::test::PdfText(job);
  // Takes the text up to the first form feed, which pdftotext puts between pages; without one,
  // find gives npos and the whole text is kept.
  const std::string first = text.substr(0, text.find('\f'));
  int lines = 0;
  // Each match advances by 5, the length of "line ", so every occurrence is counted once.
  for (std::size_t at = 0; (at = first.find("line ", at)) != std::string::npos; at += 5) ++lines;
  return lines;
}

TEST_F(Form2Test, PageHoldsAsManyLinesAsItsHeightAllowsInEitherOrientation) {
  std::string report;
  // 200 lines are enough to fill the first page in both orientations, so both counts reflect the
  // page height rather than the text length.
  for (int i = 1; i <= 200; ++i) report += "line " + std::to_string(i) + "\r\n";
  Preview(report);
  const std::optional<fs::path> portrait = ClickPrint();
  ASSERT_TRUE(portrait) << Sandbox().Diagnostics();
  // The orientation is set on the printer directly, so the second print differs from the first
  // only in orientation.
  printer.SetOrientation(TPrinterOrientation::poLandscape);
  const std::optional<fs::path> landscape = ClickPrint();
  ASSERT_TRUE(landscape) << Sandbox().Diagnostics();

  const auto portraitPage = kestor::test::PdfInfo(*portrait).pageSizes.at(0);
  const auto landscapePage = kestor::test::PdfInfo(*landscape).pageSizes.at(0);
  ASSERT_LT(portraitPage.width, portraitPage.height);
  ASSERT_GT(landscapePage.width, landscapePage.height);
  // Lines per page follow the page's height: the upright page holds more, by the paper's ratio.
  const double ratio =
      static_cast<double>(LinesOnFirstPage(*portrait)) / LinesOnFirstPage(*landscape);
  // Lines per page scale with the page height, so the ratio of the line counts should be within
  // 0.1 of the ratio of the two page heights.
  EXPECT_NEAR(ratio, portraitPage.height / landscapePage.height, 0.1);
}

TEST_F(Form2Test, RulingWiderThanThePageGoesOnInTheNextLine) {
  // A 132-column ruling in 10-point Courier is 792 points wide, wider than an upright page.
  const std::string ruling(132, '=');
  Preview(ruling + "\r\nend\r\n");
  const std::optional<fs::path> job = ClickPrint();
  ASSERT_TRUE(job) << Sandbox().Diagnostics();
  const std::string text = kestor::test::PdfText(*job);
  const std::size_t firstLineEnd = text.find('\n');
  const std::string firstLine = text.substr(0, firstLineEnd);
  // The first printed line holds more than 60 but fewer than all 132 "=" signs, so the ruling
  // continues on the next line instead of being cut at the edge.
  EXPECT_LT(std::count(firstLine.begin(), firstLine.end(), '='), 132) << text;
  EXPECT_GT(std::count(firstLine.begin(), firstLine.end(), '='), 60) << text;
  // All 132 "=" signs appear across the lines, and all of them come before "end".
  EXPECT_EQ(std::count(text.begin(), text.end(), '='), 132) << "nothing is lost at the edge\n"
                                                            << text;
  EXPECT_LT(text.find('='), text.find("end"));
}

TEST_F(Form2Test, PrintWhileAJobIsOpenFailsAndChangesNothing) {
  printer.SetTitle("file job");
  // Opens a job by hand, so the button finds a print already in progress.
  printer.BeginDoc();
  Preview("text");
  testing::internal::CaptureStderr();
  QTest::mouseClick(form.BitBtn1, Qt::LeftButton);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "kestor: Printing in progress.\n");
  // The refused print leaves both the printer's title and the control's text as they were.
  EXPECT_EQ(printer.Title(), "file job");
  EXPECT_EQ(form.RichEdit1->toPlainText().toStdString(), "text\n");
  // Closes the job begun by hand.
  printer.Abort();
}

}  // namespace
