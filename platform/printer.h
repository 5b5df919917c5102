// The printer object: job title, canvas font, orientation, job and page control, device metrics.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>

// A font's style bits, as the settings record stores them.
enum TFontStyleBit : std::uint8_t { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };

// A font keeps at most this many characters of its face name.
inline constexpr std::size_t kMaxFaceLength = 31;
// Larger sizes are drawn at this size, which is larger than any page.
inline constexpr int kMaxDrawnPoints = 1000;

// A font as the settings give it to the printer, the preview and the font dialog. The face is in
// Windows-1251 bytes and the size in points as stored (a damaged record may hold any); the
// character set is carried along although the fonts here have none.
struct TextFont {
  std::string face{};
  std::int32_t points = 0;
  std::uint8_t style = 0;  // TFontStyleBit bits
  std::uint8_t charset = 0;

  bool Has(TFontStyleBit bit) const { return (style & bit) != 0; }
  // The point size the font is drawn at: sizes below 1 point take the default 10 points, sizes
  // above kMaxDrawnPoints are drawn at kMaxDrawnPoints.
  int DrawnPointSize() const {
    if (points < 1) return 10;
    return points > kMaxDrawnPoints ? kMaxDrawnPoints : static_cast<int>(points);
  }

  friend bool operator==(const TextFont&, const TextFont&) = default;
};

enum class TPrinterOrientation { poPortrait, poLandscape };

// Font metrics of the canvas font in device units.
struct TTextMetric {
  int tmHeight = 0;
  int tmAveCharWidth = 0;
};

// The single printer of the run. Texts (title, face name, drawn text) are Windows-1251 bytes.
class TPrinter {
 public:
  virtual ~TPrinter() = default;

  virtual void SetTitle(std::string_view title) = 0;
  virtual const std::string& Title() const = 0;

  // Canvas font. An empty face keeps the face; a longer face keeps its first 31 characters.
  virtual void SetFont(const TextFont& font) = 0;
  virtual const TextFont& Font() const = 0;

  // Selects the default printer when none is chosen yet; raises EPrinter when there is none.
  virtual void SetOrientation(TPrinterOrientation orientation) = 0;
  virtual TPrinterOrientation Orientation() const = 0;

  // Job control. BeginDoc raises EPrinter ("Printing in progress", no printer, invalid printer);
  // EndDoc raises EPrinter when the spooler does not take the job whole.
  virtual bool Printing() const = 0;
  virtual void BeginDoc() = 0;
  virtual void NewPage() = 0;
  virtual void EndDoc() = 0;
  // Cancels the open job, if any; never raises.
  virtual void Abort() noexcept = 0;

  // While printing: the printable area in device units and the canvas.
  virtual int PageWidth() const = 0;
  virtual int PageHeight() const = 0;
  virtual TTextMetric TextMetrics() const = 0;
  // Advance of each byte of the canvas font in device units.
  virtual const std::array<int, 256>& Advances() const = 0;
  virtual void TextOut(int x, int y, std::string_view text) = 0;
};

// Cancels the printer's open job when a print stops before ending it, so the printer does not go
// on refusing later jobs as still printing; once the job has ended it does nothing.
class JobGuard {
 public:
  explicit JobGuard(TPrinter& printer) : printer_(printer) {}
  JobGuard(const JobGuard&) = delete;
  JobGuard& operator=(const JobGuard&) = delete;
  ~JobGuard() { printer_.Abort(); }

 private:
  TPrinter& printer_;
};

namespace platform {

// Raised by BeginDoc of a printer that cannot draw with Qt when the canvas font is one the text
// canvas cannot draw. Nothing has been sent to the spooler and no input read then: the program
// that can draw with Qt may take the print over. Not an error of the print.
class QtDrawingNeeded : public std::exception {
 public:
  const char* what() const noexcept override { return "the canvas font can only be drawn by Qt"; }
};

}  // namespace platform
