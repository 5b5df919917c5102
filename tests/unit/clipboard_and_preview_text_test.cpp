// CopyToClipboard and OpenPreview over real files: the texts they hand on, and when they touch
// the clipboard and the preview window.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "fresh_run.h"
#include "output/copy_to_clipboard.h"
#include "output/open_preview.h"
#include "output/preview_caption.h"
#include "output/print_file.h"
#include "platform/clipboard.h"
#include "platform/exceptions.h"
#include "settings/settings.h"
#include "support/row_name.h"

namespace {

using namespace std::string_literals;

struct RecordingClipboard final : TClipboard {
  void Clear() override { calls.push_back("clear"); }
  void SetTextBuf(std::string_view text) override { calls.push_back("place " + std::string(text)); }
  std::vector<std::string> calls;
};

struct RecordingPreview final : TPreviewWindow {
  void LoadPreview(const TextFont& font, const std::string& text) override {
    ++loads;
    lastFont = font;
    lastText = text;
  }
  int loads = 0;
  TextFont lastFont;
  std::string lastText;
};

class ClipboardAndPreviewTest : public FreshRunTest {
 protected:
  void Copy(const std::string& fileName) { CopyToClipboard(Request(fileName), clipboard); }
  void Preview(const std::string& fileName, TPreviewWindow& window) {
    OpenPreview(Request(fileName), settings.Font(), window);
  }
  void Preview(const std::string& fileName) { Preview(fileName, preview); }

  RecordingClipboard clipboard;
  RecordingPreview preview;
};

struct TextRow {
  const char* name;
  std::string file;
  std::string copied;
  std::string previewed;  // with an indent of 3
};

// Shown by its name in test listings.
void PrintTo(const TextRow& row, std::ostream* os) { *os << row.name; }

const TextRow kTextRows[] = {
    {"empty file", "", "\r\n", "   \r\n"},
    {"no line end at the end", "AB\r\nCD", "AB\r\nCD\r\n", "   AB\r\n   CD\r\n"},
    {"line end at the end", "AB\r\nCD\r\n", "AB\r\nCD\r\n", "   AB\r\n   CD\r\n"},
    {"empty line inside", "A\r\n\r\nB", "A\r\n\r\nB\r\n", "   A\r\n   \r\n   B\r\n"},
    {"DOS letters", "\x80\x41\xAF\xE0\xF7\xC4", "\xC0\x41\xEF\xF0\xB3\x97\r\n",
     "   \xC0\x41\xEF\xF0\xB3\x97\r\n"},
    {"double frame and the last row", "\xC9\xCD\xBB\xF0\xF2\xFC\xB0", "-\x97-\xA8\xA5\xB9#\r\n",
     "   -\x97-\xA8\xA5\xB9#\r\n"},
    {"zero byte passes with the text", "A\0B\r\nC"s, "A\0B\r\nC\r\n"s, "   A\0B\r\n   C\r\n"s},
    {"input ends at Ctrl-Z",
     "A\r\n\x1A"
     "B\r\n",
     "A\r\n", "   A\r\n"},
};

class ClipboardAndPreviewTextTest : public ClipboardAndPreviewTest,
                                    public ::testing::WithParamInterface<TextRow> {};

TEST_P(ClipboardAndPreviewTextTest, TextsEndEveryLineWithCrLfAndOnlyThePreviewIsIndented) {
  const TextRow& row = GetParam();
  settings.SetLeftIndent(3);
  const std::string file = dir.Write("r.txt", row.file);
  Copy(file);
  EXPECT_EQ(clipboard.calls, (std::vector<std::string>{"clear", "place " + row.copied}));
  Preview(file);
  EXPECT_EQ(preview.lastText, row.previewed);
  EXPECT_TRUE(std::filesystem::exists(file)) << "only batch use deletes the input";
}

INSTANTIATE_TEST_SUITE_P(Files, ClipboardAndPreviewTextTest, ::testing::ValuesIn(kTextRows),
                         kestor::test::ByRowName{});

TEST_F(ClipboardAndPreviewTest, PreviewIndentOfZeroOrLessIsNone) {
  for (int indent : {0, -4}) {
    settings.SetLeftIndent(indent);
    Preview(dir.Write("r.txt", "A\r\n"));
    EXPECT_EQ(preview.lastText, "A\r\n") << indent;
  }
}

// A damaged settings file may hold any indent; the preview puts no more than a print would.
TEST_F(ClipboardAndPreviewTest, PreviewIndentStopsAtThePrintedMaximum) {
  for (int indent : {kMaxPrintedIndent, kMaxPrintedIndent + 1, 100000}) {
    settings.SetLeftIndent(indent);
    Preview(dir.Write("r.txt", "A\r\nB"));
    const std::string spaces(kMaxPrintedIndent, ' ');
    // Compared whole, but reported by length: a failure would print the spaces.
    EXPECT_TRUE(preview.lastText == spaces + "A\r\n" + spaces + "B\r\n")
        << "indent " << indent << " gave " << preview.lastText.size() << " bytes";
  }
}

TEST_F(ClipboardAndPreviewTest, PreviewTakesTheSettingsFont) {
  settings.SetFontName("Liberation Serif");
  settings.SetFontSize(14);
  settings.SetFontStyle(fsBold | fsUnderline);
  settings.SetFontCharset(0x1CC);
  Preview(dir.Write("r.txt", "A"));
  EXPECT_EQ(preview.loads, 1);
  EXPECT_EQ(preview.lastFont.face, "Liberation Serif");
  EXPECT_EQ(preview.lastFont.points, 14);
  EXPECT_EQ(preview.lastFont.style, fsBold | fsUnderline);
  EXPECT_EQ(preview.lastFont.charset, 0xCC) << "the low 8 bits of the character set";
}

TEST_F(ClipboardAndPreviewTest, MissingFileTouchesNeitherClipboardNorWindow) {
  const std::string missing = (dir.Path() / "MISSING.TXT").string();
  EXPECT_THROW(Copy(missing), EInOutError);
  EXPECT_THROW(Preview(missing), EInOutError);
  EXPECT_TRUE(clipboard.calls.empty());
  EXPECT_EQ(preview.loads, 0);
}

TEST_F(ClipboardAndPreviewTest, ReadFailureEmptiesTheClipboardPlacesNothingAndKeepsTheFile) {
  // A process's memory opens for reading, but reading it at offset 0 fails with EIO.
  const std::filesystem::path link = dir.Path() / "REPORT.TXT";
  std::filesystem::create_symlink("/proc/self/mem", link);
  batchMode = true;
  EXPECT_THROW(Copy(link.string()), EInOutError);
  EXPECT_EQ(clipboard.calls, std::vector<std::string>{"clear"});
  EXPECT_THROW(Preview(link.string()), EInOutError);
  EXPECT_EQ(preview.loads, 0);
  EXPECT_TRUE(std::filesystem::is_symlink(link));
}

TEST_F(ClipboardAndPreviewTest, BatchUseDeletesTheFileBeforeThePreviewIsFilled) {
  batchMode = true;
  const std::string copied = dir.Write("c.txt", "A");
  Copy(copied);
  EXPECT_FALSE(std::filesystem::exists(copied));

  struct CheckingPreview final : TPreviewWindow {
    void LoadPreview(const TextFont&, const std::string&) override {
      fileWasGone = !std::filesystem::exists(file);
    }
    std::string file;
    bool fileWasGone = false;
  } checking;
  checking.file = dir.Write("p.txt", "A");
  Preview(checking.file, checking);
  EXPECT_TRUE(checking.fileWasGone);
}

TEST(PreviewPrintCaptionTest, EveryLineOfTheControlEndsWithCrLf) {
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},
      {"A", "A\r\n"},
      {"A\nB", "A\r\nB\r\n"},
      {"A\nB\n", "A\r\nB\r\n"},  // the empty line after the last line end is not counted
      {"\n", "\r\n"},
      {"A\n\nB", "A\r\n\r\nB\r\n"},
  };
  for (const auto& [text, caption] : cases) {
    EXPECT_EQ(PreviewPrintCaption(text), caption) << text;
  }
}

}  // namespace
