// The printing settings record in its 104-byte file layout and its file.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/printer.h"

// The settings held in exactly the bytes of KESTOR.SES (little-endian, gaps kept as loaded).
class TSettingsRec {
 public:
  static constexpr std::size_t kSize = 104;
  static constexpr std::size_t kMaxFontName = 40;

  // Face name in Windows-1251; a length byte above 40 reads as 40.
  std::string FontName() const;
  // Replaces the length byte and the first characters only (cut to 40); the rest stays.
  void SetFontName(std::string_view name);
  std::int32_t FontSize() const;
  void SetFontSize(std::int32_t size);
  std::uint8_t FontStyle() const;
  void SetFontStyle(std::uint8_t style);
  std::int32_t FontCharset() const;
  void SetFontCharset(std::int32_t charset);
  // The four font fields as one font; its character set is the low byte of FontCharset, the
  // only part any reader uses.
  TextFont Font() const;
  bool Landscape() const;
  void SetLandscape(bool landscape);
  std::int32_t LeftIndent() const;
  void SetLeftIndent(std::int32_t indent);

  // The defaults: "Courier New", 10 points, no style, charset 204, portrait, no indent.
  static TSettingsRec Defaults();

  std::array<std::uint8_t, kSize>& Bytes() { return bytes_; }
  const std::array<std::uint8_t, kSize>& Bytes() const { return bytes_; }
  friend bool operator==(const TSettingsRec&, const TSettingsRec&) = default;

 private:
  std::array<std::uint8_t, kSize> bytes_{};
};

inline constexpr const char* kSettingsFileName = "KESTOR.SES";

// Fills `rec` from the settings file, or the defaults when there is no such file (a directory
// does not count). Never reports anything: an unreadable file leaves `rec` as it was.
void ReadSettingsFile(const std::string& path, TSettingsRec& rec);
// Writes the 104 bytes at the start of the file, creating it when missing; a longer file keeps
// its tail. Raises Exception with the reason when the record could not be written whole, so the
// user's choices are never dropped in silence.
void WriteSettingsFile(const std::string& path, const TSettingsRec& rec);

// Writes the settings to KESTOR.SES in the current directory, as the save button asks.
void SaveSettings(const TSettingsRec& settings);
