// The settings record's field access over its raw bytes, and the settings file.
#include "settings/settings.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <span>

#include "platform/exceptions.h"
#include "platform/posix/fs.h"

namespace {

// Offsets of the fields in the record and in the file.
constexpr std::size_t kFontNameLength = 0;
constexpr std::size_t kFontNameChars = 1;
constexpr std::size_t kFontSize = 44;
constexpr std::size_t kFontStyle = 48;
constexpr std::size_t kFontCharset = 52;
constexpr std::size_t kLandscape = 56;
constexpr std::size_t kLeftIndent = 60;

// The file is little-endian whatever the host is, so integers go through bytes explicitly.
std::int32_t GetInt32(const std::array<std::uint8_t, TSettingsRec::kSize>& bytes,
                      std::size_t offset) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < 4; ++i) {
    value |= static_cast<std::uint32_t>(bytes[offset + i]) << (8 * i);
  }
  return static_cast<std::int32_t>(value);
}

void PutInt32(std::array<std::uint8_t, TSettingsRec::kSize>& bytes, std::size_t offset,
              std::int32_t value) {
  const auto bits = static_cast<std::uint32_t>(value);
  for (std::size_t i = 0; i < 4; ++i) {
    bytes[offset + i] = static_cast<std::uint8_t>(bits >> (8 * i));
  }
}

}  // namespace

std::string TSettingsRec::FontName() const {
  // A length byte above 40 can only come from a foreign or damaged file; the field holds 40
  // characters, so reading more would run into the gap and the size.
  const std::size_t length = std::min<std::size_t>(bytes_[kFontNameLength], kMaxFontName);
  const auto* first = reinterpret_cast<const char*>(bytes_.data() + kFontNameChars);
  return std::string(first, length);
}

void TSettingsRec::SetFontName(std::string_view name) {
  const std::size_t length = std::min(name.size(), kMaxFontName);
  bytes_[kFontNameLength] = static_cast<std::uint8_t>(length);
  std::copy_n(reinterpret_cast<const std::uint8_t*>(name.data()), length,
              bytes_.begin() + kFontNameChars);
}

std::int32_t TSettingsRec::FontSize() const { return GetInt32(bytes_, kFontSize); }
void TSettingsRec::SetFontSize(std::int32_t size) { PutInt32(bytes_, kFontSize, size); }

std::uint8_t TSettingsRec::FontStyle() const { return bytes_[kFontStyle]; }
void TSettingsRec::SetFontStyle(std::uint8_t style) { bytes_[kFontStyle] = style; }

std::int32_t TSettingsRec::FontCharset() const { return GetInt32(bytes_, kFontCharset); }
void TSettingsRec::SetFontCharset(std::int32_t charset) { PutInt32(bytes_, kFontCharset, charset); }

TextFont TSettingsRec::Font() const {
  return {.face = FontName(),
          .points = FontSize(),
          .style = FontStyle(),
          .charset = static_cast<std::uint8_t>(FontCharset() & 0xFF)};
}

bool TSettingsRec::Landscape() const { return bytes_[kLandscape] != 0; }
void TSettingsRec::SetLandscape(bool landscape) { bytes_[kLandscape] = landscape ? 1 : 0; }

std::int32_t TSettingsRec::LeftIndent() const { return GetInt32(bytes_, kLeftIndent); }
void TSettingsRec::SetLeftIndent(std::int32_t indent) { PutInt32(bytes_, kLeftIndent, indent); }

TSettingsRec TSettingsRec::Defaults() {
  TSettingsRec rec;
  rec.SetFontName("Courier New");
  rec.SetFontSize(10);
  rec.SetFontCharset(204);  // RUSSIAN_CHARSET
  return rec;
}

// A bad settings file must never stop a batch print or the dialog, so reading is silent.
void ReadSettingsFile(const std::string& path, TSettingsRec& rec) {
  if (!platform::FileExists(path)) {
    rec = TSettingsRec::Defaults();
    return;
  }
  // Without waiting: a FIFO of that name must not hang start-up.
  platform::FileHandle file = platform::OpenForReadingNoWait(path);
  if (!file.IsOpen()) return;
  // Straight into the record: a short file leaves the bytes it does not reach as they were.
  (void)platform::ReadFully(file.Get(), std::as_writable_bytes(std::span(rec.Bytes())));
}

namespace {

[[noreturn]] void FailToSave(const std::string& path, int error) {
  throw Exception("The settings could not be saved to " + path + ": " + std::strerror(error));
}

}  // namespace

void WriteSettingsFile(const std::string& path, const TSettingsRec& rec) {
  // An existing file is overwritten in place so that anything past the record survives; only a
  // file of our own making is exactly as long as the record. A FIFO without a reader fails to
  // open instead of hanging the dialog.
  platform::FileHandle file = platform::FileExists(path) ? platform::OpenExistingForWriting(path)
                                                         : platform::CreateForWriting(path);
  if (!file.IsOpen()) FailToSave(path, errno);
  if (!platform::WriteFully(file.Get(), std::as_bytes(std::span(rec.Bytes())))) {
    FailToSave(path, errno);
  }
  // A full disk or a network folder may only tell at close.
  if (const int error = file.Close(); error != 0) FailToSave(path, error);
}

void SaveSettings(const TSettingsRec& settings) { WriteSettingsFile(kSettingsFileName, settings); }
