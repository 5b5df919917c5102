// A TrueType face found through fontconfig and measured with FreeType, for the text-only PDF
// canvas.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace platform {

// What the canvas font asks for; the face name is UTF-8.
struct FaceRequest {
  std::string family;
  int points = 10;
  int dpi = 600;
  bool bold = false;
  bool italic = false;
};

// A face that the text canvas can draw and embed itself, with its measures in device units
// taken the way Qt's FreeType engine takes them (whole pixel size, unhinted advances), so that
// lines and pages break where they do when Qt draws.
class FontFace {
 public:
  // Nothing when the face is not a TrueType outline face that may be embedded, lacks a character
  // of Windows-1251, or would need a style drawn by imitation. The answer is kept in the face
  // cache and taken from it while the configuration, the fonts and the environment fontconfig
  // reads are as they were.
  static std::unique_ptr<FontFace> Open(const FaceRequest& request);
  ~FontFace();
  FontFace(const FontFace&) = delete;
  FontFace& operator=(const FontFace&) = delete;

  const std::string& File() const { return file_; }
  const std::string& PostScriptName() const { return postScriptName_; }
  int PixelSize() const { return pixelSize_; }
  bool FixedPitch() const { return fixedPitch_; }

  // Device units, rounded as QFontMetrics rounds them.
  int Ascent() const { return ascent_; }
  int Descent() const { return descent_; }
  int AverageCharWidth() const { return averageCharWidth_; }
  const std::array<int, 256>& Advances() const { return advances_; }
  // Glyph of each Windows-1251 byte; 0 where the face has none (control bytes).
  const std::array<std::uint16_t, 256>& Glyphs() const { return glyphs_; }
  // Underline and strike-out: offset above the baseline and thickness, in device units.
  int UnderlinePosition() const { return underlinePosition_; }
  int StrikeOutPosition() const { return strikeOutPosition_; }
  int LineThickness() const { return lineThickness_; }

  // Font descriptor values in the PDF's 1/1000 em units.
  struct Descriptor {
    int ascent = 0, descent = 0, capHeight = 0, italicAngle = 0, stemV = 80;
    std::array<int, 4> bbox{};
  };
  const Descriptor& PdfDescriptor() const { return descriptor_; }

  // The face's file cut down to the given glyphs, which keep their numbers; empty on failure.
  // Kept in the face cache while the face's file is as it was.
  std::string Subset(std::span<const std::uint16_t> glyphs) const;

 private:
  FontFace() = default;
  static std::unique_ptr<FontFace> Find(const FaceRequest& request, std::string& matchedFile);
  std::string CutDown(std::span<const std::uint16_t> glyphs) const;
  std::string CacheResult() const;
  static std::unique_ptr<FontFace> FromCacheResult(std::string_view result);

  std::string file_;
  int faceIndex_ = 0;
  std::string postScriptName_;
  int pixelSize_ = 0;
  bool fixedPitch_ = false;
  int ascent_ = 0, descent_ = 0, averageCharWidth_ = 0;
  int underlinePosition_ = 0, strikeOutPosition_ = 0, lineThickness_ = 1;
  std::array<int, 256> advances_{};
  std::array<std::uint16_t, 256> glyphs_{};
  Descriptor descriptor_;
};

}  // namespace platform
