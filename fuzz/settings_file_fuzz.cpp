// Fuzz target: loading and saving the settings file, whatever the file holds.
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "platform/exceptions.h"
#include "settings/settings.h"
#include "temp_dir.h"

namespace {

using Bytes = std::array<std::uint8_t, TSettingsRec::kSize>;

std::string ReadWhole(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string AsString(const Bytes& bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// Each field's setter given what its getter read changes no byte, apart from the two that a
// getter reads loosely: a name length above 40 (read as 40) and a non-zero orientation byte.
void CheckFieldsRoundTrip(const TSettingsRec& loaded) {
  TSettingsRec rec = loaded;
  rec.SetFontName(rec.FontName());
  rec.SetFontSize(rec.FontSize());
  rec.SetFontStyle(rec.FontStyle());
  rec.SetFontCharset(rec.FontCharset());
  rec.SetLandscape(rec.Landscape());
  rec.SetLeftIndent(rec.LeftIndent());
  Bytes expected = loaded.Bytes();
  expected[0] = std::min<std::uint8_t>(expected[0], TSettingsRec::kMaxFontName);
  expected[56] = expected[56] != 0 ? 1 : 0;
  FUZZ_CHECK(rec.Bytes() == expected);
  FUZZ_CHECK(rec.FontName().size() <= TSettingsRec::kMaxFontName);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const TempDir dir;
  const std::filesystem::path file = dir.Path() / kSettingsFileName;
  std::filesystem::remove_all(file);

  FuzzInput input(data, size);
  const std::uint8_t kind = input.Byte() % 4;
  const std::uint8_t pattern = input.Byte();
  const std::string_view content = input.Rest();

  // What the record held before the load: a short file leaves the rest of it as it was.
  TSettingsRec rec;
  for (std::size_t i = 0; i < TSettingsRec::kSize; ++i)
    rec.Bytes()[i] = static_cast<std::uint8_t>(pattern * 13 + i);
  const Bytes before = rec.Bytes();

  if (kind == 0) {
    // No file: the defaults, and the save makes a file of exactly the record.
    ReadSettingsFile(file.string(), rec);
    FUZZ_CHECK(rec == TSettingsRec::Defaults());
    FUZZ_CHECK(!std::filesystem::exists(file));
    WriteSettingsFile(file.string(), rec);
    FUZZ_CHECK(ReadWhole(file) == AsString(TSettingsRec::Defaults().Bytes()));
    return 0;
  }
  if (kind == 1) {
    // A folder of that name is no settings file, and saving into it fails with a reason.
    std::filesystem::create_directory(file);
    ReadSettingsFile(file.string(), rec);
    FUZZ_CHECK(rec == TSettingsRec::Defaults());
    bool failed = false;
    try {
      WriteSettingsFile(file.string(), rec);
    } catch (const Exception& e) {
      failed = std::string_view(e.what()).starts_with("The settings could not be saved to ");
    }
    FUZZ_CHECK(failed);
    FUZZ_CHECK(std::filesystem::is_directory(file));
    return 0;
  }

  std::ofstream(file, std::ios::binary)
      .write(content.data(), static_cast<std::streamsize>(content.size()));
  if (kind == 3) std::filesystem::permissions(file, std::filesystem::perms::owner_read);

  ReadSettingsFile(file.string(), rec);
  // The bytes the file has, then what the record held.
  std::string expected(content.substr(0, TSettingsRec::kSize));
  expected += AsString(before).substr(expected.size());
  FUZZ_CHECK(AsString(rec.Bytes()) == expected);
  CheckFieldsRoundTrip(rec);

  if (kind == 3 && ::geteuid() != 0) {
    // A file that may not be written: the save fails with a reason and the file stays as it was.
    bool failed = false;
    try {
      WriteSettingsFile(file.string(), rec);
    } catch (const Exception&) {
      failed = true;
    }
    FUZZ_CHECK(failed);
    FUZZ_CHECK(ReadWhole(file) == content);
    return 0;
  }
  // The save writes the 104 bytes in place: a longer file keeps its tail, a shorter one grows to
  // the whole record.
  WriteSettingsFile(file.string(), rec);
  std::string saved = expected;
  if (content.size() > TSettingsRec::kSize) saved += content.substr(TSettingsRec::kSize);
  FUZZ_CHECK(ReadWhole(file) == saved);
  return 0;
}
