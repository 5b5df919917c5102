// Form1 on real widgets with the real printer on a private scheduler: layout, start-up display,
// the file-ready rule, the indent field, the panels, the font dialog, saving and closing.
#include "ui/form1.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFontDialog>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleOption>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <ostream>
#include <vector>

#include "dialog_fixture.h"
#include "platform/qt/qt_printer.h"
#include "support/row_name.h"
#include "ui/image_box.h"
#include "unit/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// Confirms the font dialog with what `change` makes of the font it shows.
void ConfirmFont(std::function<void(QFontDialog*, QFont&)> change) {
  // OnModal only starts a poll timer, so ConfirmFont must be called before the click that opens
  // the font dialog. The step runs later from the timer, after ConfirmFont has returned, which is
  // why `change` is captured by value.
  OnModal("QFontDialog", [change](QWidget* modal) {
    auto* dialog = qobject_cast<QFontDialog*>(modal);
    QFont font = dialog->currentFont();
    font.setStyleName(QString());  // the style comes from the weight, not the shown style's name
    change(dialog, font);
    // The edited font goes back into the dialog before it is accepted, so the form's font handler
    // reads the changed font as the dialog's current one.
    dialog->setCurrentFont(font);
    // `accept` is called through the meta-object, as a slot, so the dialog ends with the Accepted
    // result that the form checks.
    QMetaObject::invokeMethod(dialog, "accept");
  });
}

// Each test gets DialogTest's fresh temporary folder as the current directory, a Qt printer on the
// private scheduler and a RunState bound to that printer. Open builds the form from whatever the
// start-up decided to show.
class Form1Test : public DialogTest {
 protected:
  // Every call passes the same `run`, so a second Open in one test starts from the settings that
  // the first form left in it. With no words the command line is the default-constructed one.
  std::unique_ptr<TForm1> Open(const CommandLine& words = {}) {
    const StartupResult start = RunStartup(run, words);
    started = start.outcome;
    return std::make_unique<TForm1>(run, printer, start.shown);
  }

  // The road the last start-up took.
  StartupOutcome started = StartupOutcome::kShowDialog;
};

TEST_F(Form1Test, ComponentsSitAtTheirDesignedPlacesInCreationOrder) {
  auto form = Open();
  // The test stops here rather than comparing geometry, because the rectangles below are pixel
  // values checked at 96 logical dpi.
  ASSERT_EQ(form->logicalDpiY(), 96);
  EXPECT_EQ(form->size(), QSize(207, 231));
  // Equal minimum and maximum sizes pin the window at 207 by 231, so it cannot be resized.
  EXPECT_EQ(form->minimumSize(), form->maximumSize());  // not resizable
  EXPECT_EQ(form->windowTitle(), QString::fromUtf8("Печать из \"ЛУДАРа\""));
  EXPECT_FALSE(form->windowFlags() & Qt::WindowMinimizeButtonHint);
  EXPECT_FALSE(form->windowFlags() & Qt::WindowMaximizeButtonHint);
  EXPECT_TRUE(form->windowFlags() & Qt::WindowCloseButtonHint);
  EXPECT_EQ(form->palette().color(QPalette::Window), QColor(Qt::white));

  // The rows are in creation order and are matched one by one against the children's stacking
  // list. A null caption marks a widget whose text is not checked; only buttons, labels and the
  // group box compare a caption.
  const struct {
    QWidget* widget;
    const char* kind;
    QRect place;
    const char* caption;
  } layout[] = {
      {form->Image1, "ui::ImageBox", {16, 8, 57, 73}, nullptr},
      {form->Label1, "QLabel", {8, 125, 33, 13}, "отступ"},
      {form->Label2, "QLabel", {8, 137, 30, 13}, "слева"},
      {form->Panel1, "QFrame", {0, 190, 209, 41}, nullptr},
      {form->Button7, "QPushButton", {144, 200, 57, 25}, "В буфер"},
      {form->Button8, "QPushButton", {8, 200, 57, 25}, "Просмотр"},
      {form->Button3, "QPushButton", {144, 128, 57, 24}, "запись"},
      {form->Button1, "QPushButton", {8, 96, 49, 25}, "шрифт"},
      {form->RadioGroup1, "QGroupBox", {78, 32, 123, 57}, "расположение листа"},
      {form->Button4, "QPushButton", {72, 197, 65, 30}, "Печать"},
      {form->Edit1, "QLineEdit", {64, 104, 113, 21}, nullptr},
      {form->Edit2, "QLineEdit", {184, 104, 17, 21}, nullptr},
      {form->Button5, "QPushButton", {8, 163, 41, 25}, "файл"},
      {form->Edit3, "QLineEdit", {56, 165, 145, 21}, nullptr},
      {form->BitBtn1, "QPushButton", {184, 8, 17, 17}, "?"},
      {form->Edit4, "QLineEdit", {48, 129, 20, 21}, nullptr},
      {form->Button6, "QPushButton", {72, 128, 65, 24}, "принтер..."},
      {form->Memo2, "QTextEdit", {0, 96, 209, 137}, nullptr},
      {form->Memo1, "QTextEdit", {0, 32, 209, 201}, nullptr},
  };
  // Qt stacks siblings in the order of the parent's children: later ones lie above.
  QList<QWidget*> stacking;
  // Children that are windows themselves are left out, so only the controls drawn inside the form
  // are counted and ordered.
  for (QObject* child : form->children()) {
    if (auto* w = qobject_cast<QWidget*>(child); w != nullptr && !w->isWindow()) stacking << w;
  }
  // The count must match before indexing: without this check an extra or missing control would
  // make `stacking[i]` run out of range instead of failing cleanly.
  ASSERT_EQ(stacking.size(), static_cast<qsizetype>(std::size(layout)));
  for (std::size_t i = 0; i < std::size(layout); ++i) {
    const auto& c = layout[i];
    SCOPED_TRACE(c.kind + std::string(" ") + (c.caption ? c.caption : ""));
    // The class name must match exactly, so a subclass of QLabel or QPushButton would fail, and
    // Image1 must report its namespaced name.
    EXPECT_EQ(c.widget->metaObject()->className(), std::string(c.kind));
    EXPECT_EQ(c.widget->geometry(), c.place);
    // Memo1 and Memo2 come last, so when shown they lie above the logo, the fields and the buttons
    // they overlap.
    EXPECT_EQ(stacking[static_cast<qsizetype>(i)], c.widget);
    if (auto* b = qobject_cast<QPushButton*>(c.widget)) {
      EXPECT_EQ(b->text(), QString::fromUtf8(c.caption));
    }
    if (auto* l = qobject_cast<QLabel*>(c.widget)) {
      EXPECT_EQ(l->text(), QString::fromUtf8(c.caption));
    }
    if (auto* g = qobject_cast<QGroupBox*>(c.widget)) {
      EXPECT_EQ(g->title(), QString::fromUtf8(c.caption));
    }
  }
  EXPECT_TRUE(form->Edit1->isReadOnly());
  EXPECT_FALSE(form->Edit1->hasFrame());
  EXPECT_TRUE(form->Edit2->isReadOnly());
  EXPECT_TRUE(form->Memo2->isReadOnly());
  EXPECT_FALSE(form->Memo1->isReadOnly());
  // Both text panels start hidden; this is the Normal state that the panel transition test begins
  // from.
  EXPECT_TRUE(form->Memo1->isHidden());
  EXPECT_TRUE(form->Memo2->isHidden());
  EXPECT_EQ(form->Image1->focusPolicy(), Qt::NoFocus);
  EXPECT_EQ(form->Panel1->focusPolicy(), Qt::NoFocus);
  // Splitting on '\n' counts the pieces, so 14 means thirteen line breaks in Memo1's text, and 9
  // means eight in Memo2's.
  EXPECT_EQ(form->Memo1->toPlainText().split('\n').size(), 14);
  EXPECT_EQ(form->Memo2->toPlainText().split('\n').size(), 9);
  // The searched text keeps the space before the line break, so a help text with trailing spaces
  // trimmed away would fail here.
  EXPECT_TRUE(
      form->Memo1->toPlainText().contains(QString::fromUtf8("распечатки файлов в кодировке \n")));
  // Each orientation item's caption starts with a space, and the comparison includes it.
  const auto items = form->RadioGroup1Items()->buttons();
  ASSERT_EQ(items.size(), 2);
  EXPECT_EQ(items[0]->text(), QString::fromUtf8(" портрет"));
  EXPECT_EQ(items[1]->text(), QString::fromUtf8(" пейзаж"));
}

TEST_F(Form1Test, EveryCaptionFitsItsControl) {
  auto form = Open();
  QStyle* style = form->style();
  auto advance = [](QWidget* w, const QString& text) {
    return w->fontMetrics().horizontalAdvance(text);
  };
  // The family is only requested; QFontInfo shows what the machine resolved it to. The width
  // checks below measure with the resolved Liberation Sans at 11 pixels, so these lines pin the
  // substitution before any width is compared.
  EXPECT_EQ(form->font().family(), QString::fromUtf8("MS Sans Serif"));
  EXPECT_EQ(QFontInfo(form->font()).family(), QString::fromUtf8("Liberation Sans"));
  EXPECT_EQ(QFontInfo(form->font()).pixelSize(), 11);
  // Only the form's own buttons are measured, not buttons nested deeper. Each caption's advance
  // must fit the contents rectangle that the style leaves inside the button's frame and margins.
  for (QPushButton* b : form->findChildren<QPushButton*>(Qt::FindDirectChildrenOnly)) {
    QStyleOptionButton option;
    option.initFrom(b);
    option.text = b->text();
    const QRect contents = style->subElementRect(QStyle::SE_PushButtonContents, &option, b);
    EXPECT_LE(advance(b, b->text()), contents.width()) << b->text().toStdString();
  }
  // Labels have no frame, so the text must fit the label's whole width.
  for (QLabel* l : form->findChildren<QLabel*>()) {
    EXPECT_LE(advance(l, l->text()), l->width()) << l->text().toStdString();
  }
  // The radio contents rectangle excludes the indicator circle, so the caption must fit beside it.
  for (QAbstractButton* r : form->RadioGroup1Items()->buttons()) {
    QStyleOptionButton option;
    option.initFrom(r);
    option.text = r->text();
    const QRect contents = style->subElementRect(QStyle::SE_RadioButtonContents, &option, r);
    EXPECT_LE(advance(r, r->text()), contents.width()) << r->text().toStdString();
  }
  // The style computes where the group box title goes from an option filled with the box's state,
  // its title and its label and frame parts.
  QStyleOptionGroupBox group;
  group.initFrom(form->RadioGroup1);
  group.text = form->RadioGroup1->title();
  group.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
  const QRect title = style->subControlRect(QStyle::CC_GroupBox, &group, QStyle::SC_GroupBoxLabel,
                                            form->RadioGroup1);
  // The title must end inside the box, and the title text must fit within the rectangle the style
  // gives it.
  EXPECT_LE(title.right(), form->RadioGroup1->width());
  EXPECT_LE(advance(form->RadioGroup1, group.text), title.width());
  // Every help and information line fits without wrapping.
  for (QTextEdit* memo : {form->Memo1, form->Memo2}) {
    // The room for text is the memo's width less the document margin on both sides. Lines are
    // trimmed, so the trailing space in the help text does not count.
    const qreal room = memo->width() - 2 * memo->document()->documentMargin();
    for (const QString& line : memo->toPlainText().split('\n')) {
      EXPECT_LE(advance(memo, line.trimmed()), room) << line.toStdString();
    }
  }
}

TEST_F(Form1Test, TabOrderStartsAtTheFontButtonAndSkipsHiddenControls) {
  const std::string report = dir.Write("REPORT.TXT", "x\r\n");
  // The report exists and the words show the dialog, so Print, copy and preview are enabled and
  // take part in the tab chain; disabled buttons would be skipped.
  auto form = Open({"REPORT.TXT", "menu", ""});
  form->show();
  // The form must be the active window before key clicks can move the focus.
  QApplication::setActiveWindow(form.get());
  ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
  EXPECT_EQ(QApplication::focusWidget(), form->Button1);
  // Hidden memos and the controls that take no focus are absent from the chain. The radio group
  // has one stop, its first item, and the chain ends back at Button1, so it wraps round.
  const QList<QWidget*> expected = {form->Button3, form->RadioGroup1Items()->button(0),
                                    form->Button4, form->Edit1,
                                    form->Edit2,   form->Button5,
                                    form->Edit3,   form->BitBtn1,
                                    form->Edit4,   form->Button6,
                                    form->Button7, form->Button8,
                                    form->Button1};
  for (QWidget* next : expected) {
    // Each Tab is sent to whatever holds the focus now, so after one wrong step the later ones go
    // wrong too; the first mismatch is the one to read.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), next)
        << "got "
        << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className()
                                        : "none");
  }
}

// `ready` is whether Print, copy and preview are enabled; `size` is the text expected in Edit2;
// `orientation` is the index of the item that must be checked, 0 for portrait and 1 for landscape.
struct StartUpRow {
  const char* name;
  CommandLine words;
  bool ready;
  const char* size;
  int orientation;
};
// Shown by its name in test listings.
void PrintTo(const StartUpRow& row, std::ostream* os) { *os << row.name; }

// A missing file still shows its size word "14". "menu" leaves the size at 10 and "L" selects
// landscape. Empty words give a dialog with nothing ready.
const StartUpRow kStartUpRows[] = {
    {"missing file with a size", {"MISSING.TXT", "14", ""}, false, "14", 0},
    {"report with menu and L", {"REPORT.TXT", "menu", "L"}, true, "10", 1},
    {"no words", {"", "", ""}, false, "10", 0},
};

class Form1StartUpTest : public Form1Test, public ::testing::WithParamInterface<StartUpRow> {};

TEST_P(Form1StartUpTest, StartUpShowsTheSettingsAndWhetherTheFileIsReady) {
  const std::string report = dir.Write("REPORT.TXT", "line\r\n");
  const StartUpRow& c = GetParam();
  // The expectations rest on a default-constructed record plus what the row's words change.
  run.Settings = TSettingsRec{};
  auto form = Open(c.words);
  // No row prints: even an existing report with "menu" leads to the dialog, and the run is not in
  // batch mode.
  EXPECT_NE(started, StartupOutcome::kPrinted);
  EXPECT_FALSE(run.BatchMode);
  EXPECT_EQ(form->Edit3->text().toStdString(), c.words.fileName);
  EXPECT_EQ(form->Button4->isEnabled(), c.ready);
  EXPECT_EQ(form->Button7->isEnabled(), c.ready);
  EXPECT_EQ(form->Button8->isEnabled(), c.ready);
  EXPECT_EQ(form->Edit1->text().toStdString(), "Courier New");
  EXPECT_EQ(form->Edit2->text().toStdString(), c.size);
  EXPECT_EQ(form->Edit4->text().toStdString(), "0");
  EXPECT_TRUE(form->RadioGroup1Items()->button(c.orientation)->isChecked());
  // The orientation must agree in three places: the checked item, the settings record and the
  // printer.
  EXPECT_EQ(run.Settings.Landscape(), c.orientation == 1);
  EXPECT_EQ(printer.Orientation() == TPrinterOrientation::poLandscape, c.orientation == 1);
  // Showing the dialog never deletes the report.
  EXPECT_TRUE(fs::exists(report));
}

INSTANTIATE_TEST_SUITE_P(Words, Form1StartUpTest, ::testing::ValuesIn(kStartUpRows),
                         kestor::test::ByRowName{});

TEST_F(Form1Test, FileReadyRuleFollowsTheFieldAndTheFileDialog) {
  dir.Write("AB.TXT", "x");
  fs::create_directory(dir.Path() / "FOLDER");
  auto form = Open();
  // The three buttons must always agree; the lambda returns Print's state as the verdict.
  auto ready = [&] {
    EXPECT_EQ(form->Button7->isEnabled(), form->Button4->isEnabled());
    EXPECT_EQ(form->Button8->isEnabled(), form->Button4->isEnabled());
    return form->Button4->isEnabled();
  };
  // One key at a time: ready exactly while the field names the file.
  const struct {
    const char* key;
    bool ready;
  } typing[] = {{"A", false}, {"B", false}, {".", false}, {"T", false},
                {"X", false}, {"T", true},  {"X", false}};
  for (const auto& k : typing) {
    QTest::keyClicks(form->Edit3, QString::fromLatin1(k.key));
    EXPECT_EQ(ready(), k.ready) << form->Edit3->text().toStdString();
  }
  // An existing folder is not ready, so the rule needs a file, not just any existing path.
  form->Edit3->setText(QStringLiteral("FOLDER"));
  EXPECT_FALSE(ready());
  form->Edit3->setText(QStringLiteral("AB.TXT"));
  EXPECT_TRUE(ready());
  form->Edit3->clear();
  EXPECT_FALSE(ready());

  // Confirmed: the full path goes into the field, even for a name that does not exist yet.
  const QString missing = QString::fromStdString((dir.Path() / "NEW.TXT").string());
  // The handler is registered before Button5 is clicked. It checks that the dialog opens in the
  // current directory, then picks a file that does not exist yet.
  OnModal("QFileDialog", [&](QWidget* modal) {
    auto* dialog = qobject_cast<QFileDialog*>(modal);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->directory().absolutePath(), QDir::currentPath());
    dialog->selectFile(missing);
    QMetaObject::invokeMethod(dialog, "accept");
  });
  form->Button5->click();
  EXPECT_EQ(form->Edit3->text(), missing);
  // NEW.TXT does not exist at this point, so the full path in the field is not ready.
  EXPECT_FALSE(ready());

  // Cancelled: the field stays, and the rule runs again on it.
  dir.Write("NEW.TXT", "now it exists");
  OnModal("QFileDialog", [](QWidget* modal) { qobject_cast<QDialog*>(modal)->reject(); });
  form->Button5->click();
  EXPECT_EQ(form->Edit3->text(), missing);
  EXPECT_TRUE(ready());
  EXPECT_EQ(fs::current_path(), dir.Path());  // the dialog never moves the current directory
}

// Storing happens when the indent field loses focus. The rows run in order and the first one
// stores 7: "07" stores 7 and keeps its text, while "", " 5", "-5" and "x" keep 7 and show "7"
// again. "1a" and "5 " keep 7 and leave their text.
TEST_F(Form1Test, LeavingTheIndentFieldStoresOrResetsIt) {
  auto form = Open();
  form->show();
  QApplication::setActiveWindow(form.get());
  ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
  const struct {
    const char* typed;
    std::int32_t indent;
    const char* shown;
  } cases[] = {
      {"7", 7, "7"},  {"07", 7, "07"}, {"", 7, "7"},    {" 5", 7, "7"},
      {"-5", 7, "7"}, {"x", 7, "7"},   {"1a", 7, "1a"}, {"5 ", 7, "5 "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    // Focus is set with a reason on both sides, so Edit4 gets a real focus-out that triggers the
    // store.
    form->Edit4->setFocus(Qt::MouseFocusReason);
    form->Edit4->clear();
    QTest::keyClicks(form->Edit4, QString::fromLatin1(c.typed));
    form->Button3->setFocus(Qt::MouseFocusReason);
    EXPECT_EQ(run.Settings.LeftIndent(), c.indent);
    EXPECT_EQ(form->Edit4->text().toStdString(), c.shown);
  }
  // Typing stops at two characters, yet a longer stored indent is shown whole.
  form->Edit4->setFocus(Qt::MouseFocusReason);
  form->Edit4->clear();
  QTest::keyClicks(form->Edit4, QStringLiteral("123"));
  // The field takes at most two characters, so the third key is dropped.
  EXPECT_EQ(form->Edit4->text(), QStringLiteral("12"));
  // ShowLeftIndent writes the text directly, bypassing the two-character limit on typing.
  form->ShowLeftIndent(-345);
  EXPECT_EQ(form->Edit4->text(), QStringLiteral("-345"));
  // A click on the logo takes no focus, so it does not apply a typed indent.
  run.Settings.SetLeftIndent(3);
  form->Edit4->setText(QStringLiteral("9"));
  // Image1 has no focus policy, so the click leaves the focus in Edit4 and no focus-out happens.
  QTest::mouseClick(form->Image1, Qt::LeftButton);
  EXPECT_EQ(run.Settings.LeftIndent(), 3);
}

// Each state names one combination of which panels are visible; the state lambda decodes them.
enum PanelState { kNormal, kHelp, kInfo, kHelpNoGroup, kLogoOnly };
enum class PanelEvent { kHelp, kLogo, kEdit };

// Each row reaches its state from Normal, then applies one event.
struct PanelRow {
  const char* name;
  std::vector<PanelEvent> path;
  PanelEvent event;
  // `to` is an int so it can be compared with the state lambda's result, which is -1 for an
  // unknown combination.
  int to;
};
// Shown by its name in test listings.
void PrintTo(const PanelRow& row, std::ostream* os) { *os << row.name; }

// The paths reach each start state: none gives Normal, help gives Help, logo gives Info, logo then
// help gives HelpNoGroup, and logo, help, edit gives LogoOnly.
const PanelRow kPanelRows[] = {
    {"Normal then help", {}, PanelEvent::kHelp, kHelp},
    {"Normal then logo", {}, PanelEvent::kLogo, kInfo},
    {"Help then help", {PanelEvent::kHelp}, PanelEvent::kHelp, kNormal},
    {"Help then edit", {PanelEvent::kHelp}, PanelEvent::kEdit, kNormal},
    {"Info then help", {PanelEvent::kLogo}, PanelEvent::kHelp, kHelpNoGroup},
    {"Info then logo", {PanelEvent::kLogo}, PanelEvent::kLogo, kNormal},
    {"HelpNoGroup then help", {PanelEvent::kLogo, PanelEvent::kHelp}, PanelEvent::kHelp, kNormal},
    {"HelpNoGroup then edit", {PanelEvent::kLogo, PanelEvent::kHelp}, PanelEvent::kEdit, kLogoOnly},
    {"LogoOnly then help",
     {PanelEvent::kLogo, PanelEvent::kHelp, PanelEvent::kEdit},
     PanelEvent::kHelp,
     kHelpNoGroup},
    {"LogoOnly then logo",
     {PanelEvent::kLogo, PanelEvent::kHelp, PanelEvent::kEdit},
     PanelEvent::kLogo,
     kInfo},
};

class Form1PanelTest : public Form1Test, public ::testing::WithParamInterface<PanelRow> {};

TEST_P(Form1PanelTest, PanelsFollowTheirTransitionTable) {
  auto form = Open();
  // isHidden is used because the form is never shown, and isVisible would report false for every
  // child. Any mix outside the five states gives -1, so the comparison fails.
  auto state = [&]() -> int {
    const bool memo1 = !form->Memo1->isHidden(), image = !form->Image1->isHidden(),
               memo2 = !form->Memo2->isHidden(), group = !form->RadioGroup1->isHidden();
    if (!memo1 && image && !memo2 && group) return kNormal;
    if (memo1 && !image && !memo2 && group) return kHelp;
    if (!memo1 && image && memo2 && !group) return kInfo;
    if (memo1 && !image && !memo2 && !group) return kHelpNoGroup;
    if (!memo1 && image && !memo2 && !group) return kLogoOnly;
    return -1;
  };
  auto apply = [&](PanelEvent event) {
    switch (event) {
      case PanelEvent::kHelp:
        form->BitBtn1->click();
        break;
      case PanelEvent::kLogo:
        QTest::mouseClick(form->Image1, Qt::LeftButton);
        break;
      case PanelEvent::kEdit:
        // Typing into the help memo is the edit event; Memo1 is not read-only.
        form->Memo1->insertPlainText(QStringLiteral("x"));
        break;
    }
  };
  const PanelRow& t = GetParam();
  // Every path starts from Normal, so a form opening in another state fails here instead of giving
  // misleading transitions.
  ASSERT_EQ(state(), kNormal);
  for (const PanelEvent step : t.path) apply(step);
  apply(t.event);
  EXPECT_EQ(state(), t.to);
}

INSTANTIATE_TEST_SUITE_P(Transitions, Form1PanelTest, ::testing::ValuesIn(kPanelRows),
                         kestor::test::ByRowName{});

TEST_F(Form1Test, FontDialogConfirmedStoresTheChoiceAndCancelledChangesNothing) {
  auto form = Open();
  const TSettingsRec before = run.Settings;
  // Cancelling must leave the whole settings record equal to its earlier copy.
  OnModal("QFontDialog", [](QWidget* modal) { qobject_cast<QDialog*>(modal)->reject(); });
  form->Button1->click();
  EXPECT_EQ(run.Settings, before);

  // Kept face: the dialog shows "Courier New" as the face that draws it; confirming keeps it.
  EXPECT_EQ(form->FontDialog1()->currentFont().family(), QStringLiteral("Liberation Mono"));
  ConfirmFont([](QFontDialog*, QFont& font) {
    font.setPointSize(14);
    font.setBold(true);
    font.setUnderline(true);
  });
  form->Button1->click();
  EXPECT_EQ(run.Settings.FontName(), "Courier New");
  EXPECT_EQ(run.Settings.FontSize(), 14);
  // The style is a bit set, so bold and underline must come back combined and nothing else set.
  EXPECT_EQ(run.Settings.FontStyle(), fsBold | fsUnderline);
  EXPECT_EQ(run.Settings.FontCharset(), 204);
  EXPECT_EQ(form->Edit2->text(), QStringLiteral("14"));

  // Another face and writing system: both come back.
  ConfirmFont([](QFontDialog* dialog, QFont& font) {
    // The first combo box child is taken, and its index is set to the value of
    // QFontDatabase::Greek.
    auto* systems = dialog->findChild<QComboBox*>();
    ASSERT_NE(systems, nullptr);
    systems->setCurrentIndex(QFontDatabase::Greek);
    // A face and style that every machine has (fonts-liberation).
    font = QFont(QStringLiteral("Liberation Serif"));
    font.setPointSize(9);
    font.setItalic(true);
    font.setStrikeOut(true);
  });
  form->Button1->click();
  EXPECT_EQ(run.Settings.FontName(), "Liberation Serif");
  EXPECT_EQ(run.Settings.FontSize(), 9);
  EXPECT_EQ(run.Settings.FontStyle(), fsItalic | fsStrikeOut);
  // The charset follows the writing system chosen in the dialog, not the face.
  EXPECT_EQ(run.Settings.FontCharset(), 161);
  EXPECT_EQ(form->Edit1->text(), QStringLiteral("Liberation Serif"));
}

TEST_F(Form1Test, SaveWritesTheRecordAndClosesWhileCloseWritesNothing) {
  auto form = Open();
  form->show();
  // Choosing landscape and then closing must leave the folder without a settings file.
  form->RadioGroup1Items()->button(1)->click();
  form->close();
  EXPECT_FALSE(fs::exists(dir.Path() / kSettingsFileName));

  // A new form on the same run; the old one is released when the pointer is replaced.
  form = Open();
  form->show();
  QApplication::setActiveWindow(form.get());
  ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
  form->RadioGroup1Items()->button(1)->click();
  form->Edit4->setFocus(Qt::MouseFocusReason);
  form->Edit4->setText(QStringLiteral("4"));
  form->Button3->setFocus(Qt::MouseFocusReason);  // as the click on "запись" moves it
  form->Button3->click();
  // A successful save also closes the dialog.
  EXPECT_FALSE(form->isVisible());
  TSettingsRec saved;
  ReadSettingsFile(kSettingsFileName, saved);
  // The file is exactly one fixed-size record.
  EXPECT_EQ(fs::file_size(dir.Path() / kSettingsFileName), TSettingsRec::kSize);
  EXPECT_TRUE(saved.Landscape());
  EXPECT_EQ(saved.LeftIndent(), 4);
  // What was read back must equal the record held in memory.
  EXPECT_EQ(saved, run.Settings);
}

TEST_F(Form1Test, FailedSaveIsReportedAndKeepsTheDialogOpen) {
  fs::create_directory(dir.Path() / kSettingsFileName);  // no file can be written under that name
  auto form = Open();
  form->show();
  // The failure is reported on standard error, so the stream is captured around the click.
  testing::internal::CaptureStderr();
  form->Button3->click();
  const std::string report = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(form->isVisible());
  EXPECT_NE(report.find("kestor: The settings could not be saved to KESTOR.SES: Is a directory."),
            std::string::npos)
      << report;
  // With the folder gone, the same click must save and close, so the failure left no lasting state
  // behind.
  fs::remove(dir.Path() / kSettingsFileName);
  form->Button3->click();  // the cause gone, the same save goes through and closes
  EXPECT_FALSE(form->isVisible());
  EXPECT_EQ(fs::file_size(dir.Path() / kSettingsFileName), TSettingsRec::kSize);
}

// Choosing an item unchecks the other one: the group's click runs once for the choice, so a
// printer that refuses the orientation is reported once, not once for each item toggled.
TEST_F(Form1Test, ChoosingAnOrientationRunsTheGroupsClickOnce) {
  ::setenv("LPDEST", "ghost", 1);  // no printer to take the orientation
  // The default printer names a missing queue, so setting an orientation is refused.
  auto form = Open();
  form->show();
  testing::internal::CaptureStderr();
  form->RadioGroup1Items()->button(1)->click();
  const std::string report = testing::internal::GetCapturedStderr();
  ::unsetenv("LPDEST");
  const std::string refusal = "kestor: There is no default printer currently selected.";
  std::size_t reports = 0;
  // Each search resumes one past the last match, counting every report of the refusal.
  for (auto at = report.find(refusal); at != std::string::npos; at = report.find(refusal, at + 1)) {
    ++reports;
  }
  EXPECT_EQ(reports, 1u) << report;
  // The choice is still stored in the settings even though the printer refused it.
  EXPECT_TRUE(run.Settings.Landscape());
}

}  // namespace
