// The text PDF's font: the face's subset, its widths, and the maps from byte codes to glyphs
// and to Unicode, written once the last page has shown which bytes were used.
#include "platform/cups/pdf_syntax.h"
#include "platform/cups/pdf_text_writer.h"
#include "platform/exceptions.h"
#include "platform/win1251.h"

namespace platform {

using pdf::AppendHex;
using pdf::AppendInt;
using pdf::AppendReal;

// Builds the font objects from the bytes that Text marked in used_, so it can only run once the
// last page is done; the Type0 font goes under fontObject_, which the constructor reserved so
// every page could name it, and the six objects it points to are reserved here.
void PdfTextWriter::WriteFont() {
  // Character codes are single bytes; each byte is its own CID, and the CID-to-glyph map and the
  // widths are indexed by it.
  std::vector<std::uint16_t> glyphs;
  // Two big-endian bytes for each possible byte code: byte 0xC0 with glyph 0x0123 puts 0x01 at
  // index 384 and 0x23 at 385, and unused codes stay at glyph 0.
  std::string cidToGid(512, '\0');
  std::string widths = "[";
  std::string bfchar;
  int entries = 0;
  std::string unicodeRanges;
  for (std::size_t b = 0; b < 256; ++b) {
    if (!used_[b]) continue;
    const std::uint16_t glyph = face_.Glyphs()[b];
    glyphs.push_back(glyph);
    cidToGid[2 * b] = static_cast<char>(glyph >> 8);
    cidToGid[2 * b + 1] = static_cast<char>(glyph & 0xFF);
    AppendInt(widths, static_cast<long long>(b));
    widths += '[';
    // Advances are in device units at PixelSize, so scaling by 1000 over it gives 1/1000 em: an
    // advance of 50 at pixel size 83 is written as 602.4096.
    AppendReal(widths, face_.Advances()[b] * 1000.0 / face_.PixelSize());
    widths += ']';
    // Such a byte still got its width and glyph 0 above, but it gets no Unicode entry.
    if (glyph == 0) continue;  // the missing-glyph box stands for no character
    bfchar += '<';
    AppendHex(bfchar, static_cast<unsigned>(b), 2);
    bfchar += "><";
    AppendHex(bfchar, Win1251ToUnicode(static_cast<unsigned char>(b)), 4);
    bfchar += ">\n";
    // A bfchar block holds at most 100 entries, so every hundredth entry closes one; with 250
    // entries, two full blocks close here and the last 50 go into the block written after the
    // loop.
    if (++entries % 100 == 0) {
      unicodeRanges += "100 beginbfchar\n" + bfchar + "endbfchar\n";
      bfchar.clear();
    }
  }
  widths += ']';
  if (entries % 100 != 0) {
    unicodeRanges += std::to_string(entries % 100) + " beginbfchar\n" + bfchar + "endbfchar\n";
  }

  const std::string subset = face_.Subset(glyphs);
  if (subset.empty())
    throw EPrinter("The print job could not be written: the font could not be embedded");
  // A subset font's name takes a six-letter tag and a plus sign before the face's own name.
  const std::string name = "KESTOR+" + face_.PostScriptName();
  const int cidFont = ReserveObject();
  const int descriptor = ReserveObject();
  const int fontFile = ReserveObject();
  const int toUnicode = ReserveObject();
  const int encoding = ReserveObject();
  const int glyphMap = ReserveObject();
  const std::string identity = "<</Registry(Adobe)/Ordering(Identity)/Supplement 0>>";

  BeginObject(fontObject_);
  out_ += "<</Type/Font/Subtype/Type0/BaseFont/" + name + "/Encoding " + std::to_string(encoding) +
          " 0 R/DescendantFonts[" + std::to_string(cidFont) + " 0 R]/ToUnicode " +
          std::to_string(toUnicode) + " 0 R>>\nendobj\n";
  BeginObject(cidFont);
  out_ += "<</Type/Font/Subtype/CIDFontType2/BaseFont/" + name + "/CIDSystemInfo" + identity +
          "/FontDescriptor " + std::to_string(descriptor) + " 0 R/CIDToGIDMap " +
          std::to_string(glyphMap) + " 0 R/W " + widths + ">>\nendobj\n";
  const FontFace::Descriptor& d = face_.PdfDescriptor();
  BeginObject(descriptor);
  // Flags 5 is FixedPitch (1) plus Symbolic (4); proportional faces get Symbolic alone.
  out_ += "<</Type/FontDescriptor/FontName/" + name + "/Flags " +
          std::to_string(face_.FixedPitch() ? 5 : 4) + "/FontBBox[" + std::to_string(d.bbox[0]) +
          ' ' + std::to_string(d.bbox[1]) + ' ' + std::to_string(d.bbox[2]) + ' ' +
          std::to_string(d.bbox[3]) + "]/ItalicAngle " + std::to_string(d.italicAngle) +
          "/Ascent " + std::to_string(d.ascent) + "/Descent " + std::to_string(d.descent) +
          "/CapHeight " + std::to_string(d.capHeight) + "/StemV " + std::to_string(d.stemV) +
          "/FontFile2 " + std::to_string(fontFile) + " 0 R>>\nendobj\n";
  // The font program goes uncompressed: deflating it took longer than sending the bytes saved.
  WriteStream(fontFile, "/Length1 " + std::to_string(subset.size()), subset, false);
  WriteStream(glyphMap, "", cidToGid, true);
  // Maps each byte from 00 to FF to the CID of the same number, which the CIDToGIDMap then turns
  // into a glyph.
  const std::string byteCodes =
      "/CIDInit/ProcSet findresource begin\n12 dict begin\nbegincmap\n"
      "/CIDSystemInfo" +
      identity +
      " def\n/CMapName/Kestor-Byte-Codes def\n/CMapType 1 def\n"
      "1 begincodespacerange\n<00><FF>\nendcodespacerange\n"
      "1 begincidrange\n<00><FF>0\nendcidrange\n"
      "endcmap\nCMapName currentdict/CMap defineresource pop\nend\nend\n";
  WriteStream(encoding, "/Type/CMap/CMapName/Kestor-Byte-Codes/CIDSystemInfo" + identity, byteCodes,
              false);
  const std::string unicodeMap =
      "/CIDInit/ProcSet findresource begin\n12 dict begin\nbegincmap\n"
      "/CIDSystemInfo<</Registry(Adobe)/Ordering(UCS)/Supplement 0>>def\n"
      "/CMapName/Adobe-Identity-UCS def\n/CMapType 2 def\n"
      "1 begincodespacerange\n<00><FF>\nendcodespacerange\n" +
      unicodeRanges + "endcmap\nCMapName currentdict/CMap defineresource pop\nend\nend\n";
  WriteStream(toUnicode, "", unicodeMap, true);
}

}  // namespace platform
