// The bridge from DOS: the request file's checks and the DOS paths mapped to host paths on real
// folders, with the refusals of whatever leaves the drive table.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bridge/dos_path.h"
#include "bridge/request.h"
#include "platform/posix/spool_watch.h"
#include "support/row_name.h"
#include "support/throws_message.h"
#include "temp_dir.h"

namespace {

using bridge::Refused;

TEST(DosRequestTest, WordsAndFolderOfARequest) {
  const bridge::Request request =
      bridge::ParseRequest("KESTOR 1\r\nc:\\REPORTS\\MAY\r\n  REPORT.TXT\t12  L \r\n");
  EXPECT_EQ(request.currentFolder, "C:\\REPORTS\\MAY");
  EXPECT_EQ(request.words, (std::vector<std::string>{"REPORT.TXT", "12", "L"}));
  EXPECT_TRUE(bridge::ParseRequest("KESTOR 1\r\nC:\\\r\n\r\n").words.empty());
}

struct BadRequestRow {
  const char* name;
  std::string bytes;
  const char* reason;
};
void PrintTo(const BadRequestRow& row, std::ostream* os) { *os << row.name; }

class BadRequestTest : public ::testing::TestWithParam<BadRequestRow> {};

TEST_P(BadRequestTest, IsRefusedWithItsReason) {
  EXPECT_THROW_MSG(bridge::ParseRequest(GetParam().bytes), Refused, GetParam().reason);
}

const BadRequestRow kBadRequests[] = {
    {"over 4 KiB", "KESTOR 1\r\nC:\\\r\n" + std::string(4096, 'A') + "\r\n",
     "the request is longer than 4096 bytes"},
    {"another header", "KESTOR 2\r\nC:\\\r\n R.TXT\r\n", "the file is not a KESTOR request"},
    {"empty file", "", "the request is not complete: a line has no end"},
    {"binary bytes", std::string("KESTOR 1\r\nC:\\\r\n R\0.TXT\r\n", 24),
     "the request holds bytes that are no text"},
    {"cut short", "KESTOR 1\r\nC:\\\r\n R.TXT", "the request is not complete: a line has no end"},
    {"no drive", "KESTOR 1\r\n\\REPORTS\r\n R.TXT\r\n",
     "the request names no current drive and folder"},
    {"a fourth line", "KESTOR 1\r\nC:\\\r\n R.TXT\r\nmore\r\n",
     "the request has more lines than a request has"},
};
INSTANTIATE_TEST_SUITE_P(Bytes, BadRequestTest, ::testing::ValuesIn(kBadRequests),
                         kestor::test::ByRowName{});

TEST(DosRequestTest, RequestNamesAndAnswers) {
  EXPECT_TRUE(bridge::IsRequestName("ABCDEFGH.REQ"));
  EXPECT_TRUE(bridge::IsRequestName("abcdefgh.req"));
  EXPECT_FALSE(bridge::IsRequestName("ABCDEFGH.TMP"));
  EXPECT_FALSE(bridge::IsRequestName(".REQ"));
  EXPECT_EQ(bridge::RequestStem("ABCDEFGH.REQ"), "ABCDEFGH");
  EXPECT_EQ(bridge::DoneAnswer(), "0\r\n");
  EXPECT_EQ(bridge::RefusedAnswer("a\r\nb"), "2 a  b\r\n");
}

// Two drives on real folders, mapped with the host's own listing and link resolution.
class DosPathTest : public ::testing::Test {
 protected:
  DosPathTest() {
    std::filesystem::create_directories(c / "Reports" / "May");
    std::filesystem::create_directories(d / "data");
    std::filesystem::create_directories(outside);
    bridge::AddDrive(drives, "C=" + c.string());
    bridge::AddDrive(drives, "d=" + d.string());
  }
  std::string Map(const std::string& folder, const std::string& path) const {
    return bridge::HostPathOf(drives, folder, path, host);
  }
  void Touch(const std::filesystem::path& file) const {
    dir.Write(file.lexically_relative(dir.Path()).string(), "x");
  }

  TempDir dir;
  std::filesystem::path c = dir.Path() / "c";
  std::filesystem::path d = dir.Path() / "d";
  std::filesystem::path outside = dir.Path() / "outside";
  bridge::DriveTable drives;
  bridge::HostFolders host{platform::ListFolder, platform::ResolvePath};
};

TEST_F(DosPathTest, NamesAreFoundWhateverTheirLetterCase) {
  Touch(c / "Reports" / "May" / "report.txt");
  EXPECT_EQ(Map("C:\\REPORTS\\MAY", "REPORT.TXT"), (c / "Reports/May/report.txt").string());
  EXPECT_EQ(Map("C:\\", "reports\\may\\Report.Txt"), (c / "Reports/May/report.txt").string());
  EXPECT_EQ(Map("C:\\REPORTS\\MAY", "..\\..\\REPORTS/./MAY\\REPORT.TXT"),
            (c / "Reports/May/report.txt").string());
  // The upper-case name is the one DOS made.
  Touch(c / "Reports" / "May" / "REPORT.TXT");
  EXPECT_EQ(Map("C:\\REPORTS\\MAY", "report.txt"), (c / "Reports/May/REPORT.TXT").string());
}

TEST_F(DosPathTest, FullPathOnAnotherDrive) {
  Touch(d / "data" / "R.TXT");
  EXPECT_EQ(Map("C:\\REPORTS", "D:\\DATA\\R.TXT"), (d / "data/R.TXT").string());
  EXPECT_EQ(Map("C:\\REPORTS", "d:data\\r.txt"), (d / "data/R.TXT").string());
  EXPECT_EQ(Map("C:\\REPORTS", "\\REPORTS\\MAY"), (c / "Reports/May").string());
}

TEST_F(DosPathTest, MissingPartsAreKeptAsDosGaveThem) {
  EXPECT_EQ(Map("C:\\REPORTS", "NEW\\R.TXT"), (c / "Reports/NEW/R.TXT").string());
}

TEST_F(DosPathTest, ShortNameIsTheOneLongNameThatFits) {
  Touch(c / "Quarterly report.txt");
  Touch(c / "QUARTER.TXT");
  EXPECT_EQ(Map("C:\\", "QUARTE~1.TXT"), (c / "Quarterly report.txt").string());
  EXPECT_EQ(Map("C:\\", "quarte~7.txt"), (c / "Quarterly report.txt").string())
      << "the number is not stable: any fits";
  EXPECT_EQ(Map("C:\\", "QUARTE~1.DOC"), (c / "QUARTE~1.DOC").string()) << "another extension";
  Touch(c / "quarterly-plan.txt");
  EXPECT_THROW_MSG(Map("C:\\", "QUARTE~1.TXT"), Refused,
                   "QUARTE~1.TXT may stand for 2 host names; name the file in 8.3 letters");
  Touch(c / "Reports" / "ledger.2026.txt");
  EXPECT_EQ(Map("C:\\REPORTS", "LEDGER~1.TXT"), (c / "Reports/ledger.2026.txt").string());
}

struct OutsideRow {
  const char* name;
  const char* folder;
  const char* path;
  const char* reason;
};
void PrintTo(const OutsideRow& row, std::ostream* os) { *os << row.name; }

class PathOutOfTheDrivesTest : public DosPathTest,
                               public ::testing::WithParamInterface<OutsideRow> {};

TEST_P(PathOutOfTheDrivesTest, IsRefused) {
  std::filesystem::create_directory_symlink(outside, c / "Reports" / "away");
  Touch(outside / "SECRET.TXT");
  std::filesystem::create_symlink(outside / "SECRET.TXT", c / "LINK.TXT");
  std::string reason = GetParam().reason;
  if (const std::size_t at = reason.find("$C"); at != std::string::npos) {
    reason.replace(at, 2, c.string());
  }
  EXPECT_THROW_MSG(Map(GetParam().folder, GetParam().path), Refused, reason);
}

const OutsideRow kOutsideRows[] = {
    {"dot dot above the root", "C:\\REPORTS", "..\\..\\R.TXT",
     "the path goes above the root of drive C:"},
    {"unknown drive", "C:\\", "E:\\R.TXT", "drive E: is not one of the drives kestor-watch maps"},
    {"unknown current drive", "F:\\", "R.TXT",
     "drive F: is not one of the drives kestor-watch maps"},
    {"folder link out", "C:\\REPORTS", "AWAY\\SECRET.TXT",
     "a symbolic link leads out of drive C: at $C/Reports/away"},
    {"file link out", "C:\\", "LINK.TXT", "a symbolic link leads out of drive C: at $C/LINK.TXT"},
};
INSTANTIATE_TEST_SUITE_P(Paths, PathOutOfTheDrivesTest, ::testing::ValuesIn(kOutsideRows),
                         kestor::test::ByRowName{});

TEST_F(DosPathTest, KestorRunsInTheMappedFolderWithTheReportAsAHostPath) {
  Touch(c / "Reports" / "R.TXT");
  const bridge::KestorCall call = bridge::KestorCallOf(
      drives, bridge::ParseRequest("KESTOR 1\r\nC:\\REPORTS\r\n R.TXT 12 L\r\n"), host);
  EXPECT_EQ(call.folder, (c / "Reports").string());
  EXPECT_EQ(call.words, (std::vector<std::string>{(c / "Reports/R.TXT").string(), "12", "L"}));
}

TEST(DriveTableTest, DriveWordsAreLetterEqualsAbsoluteFolder) {
  bridge::DriveTable drives;
  bridge::AddDrive(drives, "c=/srv/dos");
  EXPECT_EQ(drives.at('C'), "/srv/dos");
  EXPECT_THROW_MSG(bridge::AddDrive(drives, "C:/srv"), Refused,
                   "not a drive (LETTER=/host/folder): C:/srv");
  EXPECT_THROW_MSG(bridge::AddDrive(drives, "C=dos"), Refused,
                   "not a drive (LETTER=/host/folder): C=dos");
}

}  // namespace
