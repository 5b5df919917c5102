// Tests of the settings record's byte layout and of reading and writing KESTOR.SES.
#include "settings/settings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "platform/exceptions.h"
#include "support/row_name.h"

// A font shown by its fields when a check fails; in the font's namespace, where the test
// framework looks for it.
static void PrintTo(const TextFont& font, std::ostream* os) {
  *os << "{\"" << font.face << "\", " << font.points << " pt, style " << int{font.style}
      << ", charset " << int{font.charset} << "}";
}

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// Gives each test its own fresh folder for the settings file, so no test sees another's files.
class SettingsFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "kestor-settings-XXXXXX").string();
    // mkdtemp fills in the XXXXXX in place, so the pattern string becomes the folder's name; a
    // null result stops the test.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    path_ = (dir_ / kSettingsFileName).string();
  }
  void TearDown() override {
    std::error_code ignored;
    // Gives the owner back full rights, which one test takes away, before removal; errors are
    // ignored because the path may not exist.
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(dir_, ignored);
  }

  void WriteFile(const Bytes& bytes) const {
    std::ofstream out(path_, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(out.good());
  }
  Bytes ReadFile() const {
    std::ifstream in(path_, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  fs::path dir_;
  std::string path_;
};

// Every byte distinct and non-zero, with a valid name length and recognisable field values.
Bytes PatternFile(std::size_t size) {
  Bytes bytes(size);
  // Byte i starts as the low byte of 0x80 + i; the field writes below then replace the bytes the
  // reads are checked against.
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(0x80 + i);
  // The name length byte: FontName reads five bytes from offset 1.
  bytes[0] = 5;  // "\x81\x82\x83\x84\x85"
  // Fields are little-endian at fixed offsets: size at 44, style at 48, charset at 52, landscape
  // at 56, left indent at 60.
  const std::pair<std::size_t, Bytes> fields[] = {
      {44, {0x0C, 0x00, 0x00, 0x00}},  // size 12
      {48, {0x05}},                    // bold and underline
      {52, {0xCC, 0x00, 0x00, 0x00}},  // charset 204
      {56, {0x80}},                    // landscape, stored as neither 0 nor 1
      {60, {0xFE, 0xFF, 0xFF, 0xFF}},  // indent -2
  };
  for (const auto& [offset, field] : fields) {
    // The bound on offset + i lets a short file take only the fields that fit: a 50-byte file gets
    // the size at 44..47 and the style at 48, and nothing from 52 on.
    for (std::size_t i = 0; i < field.size() && offset + i < size; ++i) {
      bytes[offset + i] = field[i];
    }
  }
  return bytes;
}

// The fields that lie within the first 50 bytes of PatternFile.
void ExpectPatternNameSizeAndStyle(const TSettingsRec& rec) {
  EXPECT_EQ(rec.FontName(), "\x81\x82\x83\x84\x85");
  EXPECT_EQ(rec.FontSize(), 12);
  EXPECT_EQ(rec.FontStyle(), fsBold | fsUnderline);
}

// Copies the record's bytes into a vector so a failed comparison prints them byte by byte.
Bytes RecordBytes(const TSettingsRec& rec) { return Bytes(rec.Bytes().begin(), rec.Bytes().end()); }

TEST(SettingsRecTest, DefaultsHaveTheFileLayout) {
  // Defaults are zero except the name, its length, the size and the charset, so landscape and
  // indent default to 0.
  Bytes expected(TSettingsRec::kSize, 0);
  const std::string name = "Courier New";
  expected[0] = static_cast<std::uint8_t>(name.size());
  std::copy(name.begin(), name.end(), expected.begin() + 1);
  expected[44] = 10;
  expected[52] = 204;
  EXPECT_EQ(RecordBytes(TSettingsRec::Defaults()), expected);
}

TEST(SettingsRecTest, SettersWriteLittleEndianFieldsAndLeaveOtherBytes) {
  TSettingsRec rec;
  // Filling with 0xAA first shows that each setter writes only its own field's bytes.
  rec.Bytes().fill(0xAA);
  rec.SetFontSize(-2);
  rec.SetFontStyle(fsBold | fsStrikeOut);
  rec.SetFontCharset(204);
  rec.SetLandscape(true);
  rec.SetLeftIndent(0x01020304);

  Bytes expected(TSettingsRec::kSize, 0xAA);
  // -2 is stored as FE FF FF FF and 0x01020304 as 04 03 02 01, low byte first.
  const std::pair<std::size_t, Bytes> fields[] = {{44, {0xFE, 0xFF, 0xFF, 0xFF}},
                                                  {48, {0x09}},
                                                  {52, {0xCC, 0x00, 0x00, 0x00}},
                                                  {56, {0x01}},
                                                  {60, {0x04, 0x03, 0x02, 0x01}}};
  for (const auto& [offset, field] : fields) {
    std::copy(field.begin(), field.end(), expected.begin() + static_cast<std::ptrdiff_t>(offset));
  }
  EXPECT_EQ(RecordBytes(rec), expected);
  EXPECT_EQ(rec.FontSize(), -2);
  EXPECT_EQ(rec.FontStyle(), fsBold | fsStrikeOut);
  EXPECT_EQ(rec.FontCharset(), 204);
  EXPECT_TRUE(rec.Landscape());
  EXPECT_EQ(rec.LeftIndent(), 0x01020304);

  rec.SetLandscape(false);
  EXPECT_EQ(rec.Bytes()[56], 0);
}

TEST(SettingsRecTest, AnyNonZeroLandscapeByteReadsTrue) {
  TSettingsRec rec;
  // Landscape tests the byte for non-zero, so the 0x80 in PatternFile also reads as landscape.
  for (int value : {1, 2, 0x80, 0xFF}) {
    rec.Bytes()[56] = static_cast<std::uint8_t>(value);
    EXPECT_TRUE(rec.Landscape()) << value;
  }
}

struct NameLengthRow {
  const char* name;
  std::uint8_t lengthByte;
  std::size_t expectedLength;
};
// Shown by its name in test listings.
void PrintTo(const NameLengthRow& row, std::ostream* os) { *os << row.name; }

// A length byte above 40 is read as 40, so FontName never reaches past the 40-byte name field.
const NameLengthRow kNameLengths[] = {
    {"no name", 0, 0},     {"eleven", 11, 11},       {"forty", 40, 40},
    {"forty one", 41, 40}, {"two hundred", 200, 40}, {"largest byte", 255, 40},
};

class SettingsRecNameTest : public ::testing::TestWithParam<NameLengthRow> {};

TEST_P(SettingsRecNameTest, NameLengthAboveFortyReadsFortyCharacters) {
  const NameLengthRow& c = GetParam();
  TSettingsRec rec;
  // Letters A to Z repeat across the record, so any byte read past the cut would show in the name.
  for (std::size_t i = 0; i < TSettingsRec::kSize; ++i)
    rec.Bytes()[i] = static_cast<std::uint8_t>('A' + i % 26);
  const std::string allForty(reinterpret_cast<const char*>(rec.Bytes().data() + 1), 40);
  rec.Bytes()[0] = c.lengthByte;
  EXPECT_EQ(rec.FontName(), allForty.substr(0, c.expectedLength)) << int{c.lengthByte};
}

INSTANTIATE_TEST_SUITE_P(LengthBytes, SettingsRecNameTest, ::testing::ValuesIn(kNameLengths),
                         kestor::test::ByRowName{});

TEST(SettingsRecTest, ShorterNameKeepsTheOldTail) {
  TSettingsRec rec = TSettingsRec::Defaults();
  rec.SetFontName("Arial");
  EXPECT_EQ(rec.FontName(), "Arial");
  EXPECT_EQ(rec.Bytes()[0], 5);
  const std::string field(reinterpret_cast<const char*>(rec.Bytes().data() + 1), 11);
  // Only the length and five characters are written. The old bytes 6 to 11 of Courier New remain,
  // so the field reads Arial followed by er New.
  EXPECT_EQ(field, "Arialer New");
}

TEST(SettingsRecTest, LongNameIsCutToFortyAndSparesTheGap) {
  TSettingsRec rec;
  rec.Bytes()[41] = 0x5A;
  rec.SetFontName(std::string(45, 'x'));
  EXPECT_EQ(rec.FontName(), std::string(40, 'x'));
  EXPECT_EQ(rec.Bytes()[41], 0x5A);
}

// The one font the printer, the preview and the font dialog take from a damaged record: each
// field as read, the size and style as stored, the character set by its low byte alone.
TEST(SettingsRecTest, FontOfADamagedRecordHoldsTheFieldsAsReadAndTheCharsetsLowByte) {
  TSettingsRec rec;
  // As a length, 0xAA is 170 and is read as 40; as a style it is kept whole, bits above the named
  // styles included.
  rec.Bytes().fill(0xAA);  // a name length above 40 and style bits above strike-out
  rec.SetFontSize(-7);
  // Only the low byte 0xCC of this value reaches the font's charset.
  rec.SetFontCharset(0x7F0001CC);
  EXPECT_EQ(
      rec.Font(),
      (TextFont{.face = std::string(40, '\xAA'), .points = -7, .style = 0xAA, .charset = 0xCC}));
}

TEST_F(SettingsFileTest, FullRecordIsReadAndWrittenBackByteForByte) {
  const Bytes original = PatternFile(TSettingsRec::kSize);
  WriteFile(original);

  TSettingsRec rec;
  ReadSettingsFile(path_, rec);
  ExpectPatternNameSizeAndStyle(rec);
  EXPECT_EQ(rec.FontCharset(), 204);
  EXPECT_TRUE(rec.Landscape());
  EXPECT_EQ(rec.LeftIndent(), -2);

  // Removing the file first makes the save create it anew, so the match proves the bytes come from
  // the record alone.
  fs::remove(path_);
  WriteSettingsFile(path_, rec);
  EXPECT_EQ(ReadFile(), original);
}

TEST_F(SettingsFileTest, LongerFileKeepsItsTailOnSave) {
  const Bytes original = PatternFile(200);
  WriteFile(original);

  TSettingsRec rec;
  ReadSettingsFile(path_, rec);
  EXPECT_EQ(RecordBytes(rec), Bytes(original.begin(), original.begin() + TSettingsRec::kSize));
  rec.SetFontSize(14);
  WriteSettingsFile(path_, rec);

  Bytes expected = original;
  // The save puts the record's bytes over the start of the file and leaves the tail past kSize of
  // the 200-byte file as it was.
  std::copy(rec.Bytes().begin(), rec.Bytes().end(), expected.begin());
  EXPECT_EQ(ReadFile(), expected);
}

TEST_F(SettingsFileTest, ShortFileFillsOnlyTheBytesItHas) {
  const Bytes original = PatternFile(50);
  WriteFile(original);

  TSettingsRec rec;
  ReadSettingsFile(path_, rec);
  ExpectPatternNameSizeAndStyle(rec);
  // The charset, landscape and indent lie past byte 49, so they keep the fresh record's zeros.
  EXPECT_EQ(rec.FontCharset(), 0);
  EXPECT_FALSE(rec.Landscape());
  EXPECT_EQ(rec.LeftIndent(), 0);
  Bytes expected = original;
  expected.resize(TSettingsRec::kSize, 0);
  EXPECT_EQ(RecordBytes(rec), expected);
}

TEST_F(SettingsFileTest, EmptyFileLeavesTheRecordZero) {
  WriteFile({});
  TSettingsRec rec;
  ReadSettingsFile(path_, rec);
  // An empty file still counts as a file: the record keeps its zeros rather than taking Defaults,
  // unlike the missing file below.
  EXPECT_EQ(rec, TSettingsRec{});
}

TEST_F(SettingsFileTest, MissingFileGivesDefaultsAndCreatesNothing) {
  TSettingsRec rec;
  ReadSettingsFile(path_, rec);
  EXPECT_EQ(rec, TSettingsRec::Defaults());
  EXPECT_FALSE(fs::exists(path_));
}

TEST_F(SettingsFileTest, DirectoryOfThatNameCountsAsNoFile) {
  fs::create_directory(path_);
  TSettingsRec rec;
  ReadSettingsFile(path_, rec);
  EXPECT_EQ(rec, TSettingsRec::Defaults());

  // Saving into it fails with the reason, and nothing is written.
  try {
    WriteSettingsFile(path_, rec);
    ADD_FAILURE() << "the failed save was not reported";
  } catch (const Exception& error) {
    // The message carries the system's reason for the failed open.
    EXPECT_NE(std::string(error.what()).find("Is a directory"), std::string::npos) << error.what();
  }
  EXPECT_TRUE(fs::is_directory(path_));
  EXPECT_TRUE(fs::is_empty(path_));
}

TEST_F(SettingsFileTest, UnreadableFileLeavesTheRecordAsItWas) {
  // A process running as root can read a file with no permission bits, which would defeat this
  // test.
  if (::geteuid() == 0) GTEST_SKIP() << "root reads files whatever their mode";
  const Bytes original = PatternFile(TSettingsRec::kSize);
  WriteFile(original);
  fs::permissions(path_, fs::perms::none);

  TSettingsRec rec;
  // 0x11 everywhere makes any byte written by a failed read show up in the comparison.
  rec.Bytes().fill(0x11);
  const TSettingsRec before = rec;
  ReadSettingsFile(path_, rec);
  EXPECT_EQ(rec, before);

  EXPECT_THROW(WriteSettingsFile(path_, TSettingsRec::Defaults()), Exception);
  // Read permission is given back so ReadFile can check that the failed save left the bytes
  // untouched.
  fs::permissions(path_, fs::perms::owner_read);
  EXPECT_EQ(ReadFile(), original);
}

TEST_F(SettingsFileTest, NewFileIsExactlyTheRecordWithTheUsualMode) {
  // Pinning umask to 022 keeps the expected mode independent of the environment; the old value is
  // put back right after the save.
  const mode_t umaskValue = ::umask(022);
  TSettingsRec rec = TSettingsRec::Defaults();
  // Byte 100 lies past every named field, so it shows that the whole record is written, not just
  // its fields.
  rec.Bytes()[100] = 0x77;
  WriteSettingsFile(path_, rec);
  ::umask(umaskValue);

  EXPECT_EQ(ReadFile(), RecordBytes(rec));
  struct stat st {};
  ASSERT_EQ(::stat(path_.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u);
}

TEST_F(SettingsFileTest, SaveIntoUncreatableNameReportsWhy) {
  const std::string path = (dir_ / "missing-folder" / kSettingsFileName).string();
  EXPECT_THROW(
      {
        try {
          WriteSettingsFile(path, TSettingsRec::Defaults());
        } catch (const Exception& error) {
          // The message names the full path and ends with the system's reason after a colon.
          EXPECT_STREQ(error.what(), ("The settings could not be saved to " + path +
                                      ": No such file or directory")
                                         .c_str());
          throw;
        }
      },
      Exception);
  EXPECT_FALSE(fs::exists(path));
}

}  // namespace
