// A PDF writer for pages of text in one embedded face, handing each page on as it is finished.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/cups/font_face.h"

namespace platform {

// The paper and where the printable area sits on it, in whole points as Qt's page layout keeps
// them; drawing is in device units from the printable area's top-left corner.
struct PdfPageSetup {
  int widthPt = 595;
  int heightPt = 842;
  int leftPt = 0;
  int topPt = 0;
  int dpi = 600;
};

class PdfTextWriter {
 public:
  // Receives the document in pieces, in order; may raise, which leaves the writer unusable.
  using Sink = std::function<void(std::string_view)>;

  // Writes the header and begins the first page. `title` is UTF-8.
  PdfTextWriter(Sink sink, const PdfPageSetup& setup, const FontFace& face,
                const std::string& title);
  ~PdfTextWriter();
  PdfTextWriter(const PdfTextWriter&) = delete;
  PdfTextWriter& operator=(const PdfTextWriter&) = delete;

  // Windows-1251 text with the top of its line at (x, y); each glyph lands at x plus the
  // advances of the glyphs before it.
  void Text(int x, int y, std::string_view text);
  // A filled rectangle (underline, strike-out) with its top-left corner at (x, y).
  void Fill(int x, int y, int width, int height);
  // Ends the page and hands it on; begins the next.
  void NewPage();
  // Ends the last page and writes the font, the page tree and the cross-reference table.
  void Finish();

  std::size_t PageCount() const { return pageObjects_.size(); }

 private:
  int BeginObject();
  int ReserveObject();
  void BeginObject(int number);
  void WriteStream(int number, std::string_view dict, std::string_view data, bool compress);
  void BeginPage();
  void EndPage();
  void WriteFont();
  void Emit(std::string_view bytes);
  void Drain();
  std::string_view Deflate(std::string_view data);

  Sink sink_;
  PdfPageSetup setup_;
  const FontFace& face_;
  std::string title_;
  std::string out_;                   // written but not yet handed on
  std::size_t offset_ = 0;            // bytes handed on before out_
  std::vector<std::size_t> offsets_;  // of each object, by number
  std::vector<int> pageObjects_;
  std::string content_;   // the open page
  std::string deflated_;  // the font's streams
  // zlib's stream, made once per document and reset for each stream it compresses; zlib stays
  // out of this header.
  class Deflater;
  std::unique_ptr<Deflater> deflater_;
  std::array<bool, 256> used_{};
  int pagesObject_ = 0;
  int fontObject_ = 0;
  bool finished_ = false;
};

}  // namespace platform
