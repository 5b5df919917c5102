// The streaming text PDF: one content stream and one page object per page, the font at the end.
#include "platform/cups/pdf_text_writer.h"

#include <zlib.h>

#include <array>
#include <cstdio>

#include "platform/cups/pdf_syntax.h"
#include "platform/exceptions.h"

namespace platform {
namespace {

using pdf::AppendHex;
using pdf::AppendInt;
using pdf::AppendReal;

// Emit, and the long loops in Finish, hand out_ to the sink once it holds at least this many
// bytes.
constexpr std::size_t kHandOnSize = 64 * 1024;
// The catalog is the first object the constructor reserves, so the trailer's /Root can name it as
// 1 0 R.
constexpr int kCatalog = 1;

// A byte of a string literal: the delimiters and the backslash are escaped, and so is CR, which
// a reader would otherwise take for a line end.
void AppendLiteralByte(std::string& out, unsigned char byte) {
  switch (byte) {
    case '(':
    case ')':
    case '\\':
      out += '\\';
      out += static_cast<char>(byte);
      break;
    case '\r':
      out += "\\r";
      break;
    default:
      out += static_cast<char>(byte);
  }
}

// Marks the same four bytes that AppendLiteralByte escapes, so Text can copy the runs between them
// whole; the two must list the same bytes.
constexpr std::array<bool, 256> kEscaped = [] {
  std::array<bool, 256> escaped{};
  for (const unsigned char b : {'(', ')', '\\', '\r'}) escaped[b] = true;
  return escaped;
}();

// Gives the title as a UTF-16BE hex string after the FEFF mark, decoding two- and three-byte UTF-8
// sequences, so D0 96 is written as 0416; a byte below 0xC0, or one whose sequence is cut off by
// the string's end, is written as its own value.
std::string Utf16Hex(const std::string& utf8) {
  std::string out = "<FEFF";
  for (std::size_t i = 0; i < utf8.size();) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    unsigned code = c;
    std::size_t n = 1;
    if (c >= 0xE0 && i + 2 < utf8.size()) {
      code = ((c & 0x0Fu) << 12) | ((utf8[i + 1] & 0x3Fu) << 6) | (utf8[i + 2] & 0x3Fu);
      n = 3;
    } else if (c >= 0xC0 && i + 1 < utf8.size()) {
      code = ((c & 0x1Fu) << 6) | (utf8[i + 1] & 0x3Fu);
      n = 2;
    }
    AppendHex(out, code, 4);
    i += n;
  }
  return out + ">";
}

}  // namespace

// Holds one z_stream for the writer's whole life, reset for each compressed stream; construction
// raises EPrinter if zlib cannot set it up.
class PdfTextWriter::Deflater {
 public:
  Deflater() {
    if (deflateInit(&zs, Z_DEFAULT_COMPRESSION) != Z_OK)
      throw EPrinter("The print job could not be written: the compressor failed");
  }
  ~Deflater() { deflateEnd(&zs); }
  Deflater(const Deflater&) = delete;
  Deflater& operator=(const Deflater&) = delete;

  z_stream zs{};
};

PdfTextWriter::PdfTextWriter(Sink sink, const PdfPageSetup& setup, const FontFace& face,
                             const std::string& title)
    : sink_(std::move(sink)),
      setup_(setup),
      face_(face),
      title_(title),
      deflater_(std::make_unique<Deflater>()) {
  // Slot 0 stands for object 0, the head of the free list, so each object number indexes its own
  // byte offset.
  offsets_.assign(1, 0);
  Emit("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
  ReserveObject();  // the catalog
  pagesObject_ = ReserveObject();
  // Reserved now so that each page's resources can name the font, which WriteFont writes only in
  // Finish.
  fontObject_ = ReserveObject();
  content_.reserve(64 * 1024);
  BeginPage();
}

PdfTextWriter::~PdfTextWriter() = default;

// Each reserved number must be started with BeginObject before Finish writes the cross-reference
// table, or its entry keeps offset 0.
int PdfTextWriter::ReserveObject() {
  offsets_.push_back(0);
  return static_cast<int>(offsets_.size() - 1);
}

void PdfTextWriter::BeginObject(int number) {
  // offset_ counts the bytes already handed to the sink, so adding what is still buffered gives
  // the object's position in the whole file.
  offsets_[static_cast<std::size_t>(number)] = offset_ + out_.size();
  AppendInt(out_, number);
  out_ += " 0 obj\n";
}

int PdfTextWriter::BeginObject() {
  const int number = ReserveObject();
  BeginObject(number);
  return number;
}

void PdfTextWriter::Emit(std::string_view bytes) {
  out_ += bytes;
  if (out_.size() >= kHandOnSize) Drain();
}

void PdfTextWriter::Drain() {
  if (out_.empty()) return;
  sink_(out_);
  offset_ += out_.size();
  out_.clear();
}

std::string_view PdfTextWriter::Deflate(std::string_view data) {
  z_stream& zs = deflater_->zs;
  deflateReset(&zs);
  // deflateBound leaves room for the whole output, so one deflate call with Z_FINISH has to end
  // the stream; the returned view points into deflated_ and lasts only until the next Deflate.
  deflated_.resize(deflateBound(&zs, data.size()));
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  zs.avail_in = static_cast<uInt>(data.size());
  zs.next_out = reinterpret_cast<Bytef*>(deflated_.data());
  zs.avail_out = static_cast<uInt>(deflated_.size());
  if (deflate(&zs, Z_FINISH) != Z_STREAM_END)
    throw EPrinter("The print job could not be written: the compressor failed");
  return std::string_view(deflated_.data(), deflated_.size() - zs.avail_out);
}

void PdfTextWriter::WriteStream(int number, std::string_view dict, std::string_view data,
                                bool compress) {
  const std::string_view body = compress ? Deflate(data) : data;
  BeginObject(number);
  out_ += "<<";
  out_ += dict;
  out_ += "/Length ";
  AppendInt(out_, static_cast<long long>(body.size()));
  if (compress) out_ += "/Filter/FlateDecode";
  out_ += ">>stream\n";
  Emit(body);
  Emit("\nendstream\nendobj\n");
}

void PdfTextWriter::Text(int x, int y, std::string_view text) {
  if (text.empty()) return;
  // The page matrix runs y downwards; this flips the text upright and puts its baseline one ascent
  // below y, so text at y 100 with an ascent of 80 sits on a baseline at 180.
  content_ += "1 0 0 -1 ";
  AppendInt(content_, x);
  content_ += ' ';
  AppendInt(content_, y + face_.Ascent());
  content_ += " Tm(";
  // The font's codes are the Windows-1251 bytes themselves, one byte a character; the text goes
  // in whole stretches between the few bytes a literal must escape.
  std::size_t plainFrom = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto b = static_cast<unsigned char>(text[i]);
    // WriteFont embeds widths, glyphs and Unicode entries only for the bytes marked here.
    used_[b] = true;
    if (!kEscaped[b]) continue;
    content_.append(text.data() + plainFrom, i - plainFrom);
    AppendLiteralByte(content_, b);
    plainFrom = i + 1;
  }
  content_.append(text.data() + plainFrom, text.size() - plainFrom);
  content_ += ")Tj\n";
}

void PdfTextWriter::Fill(int x, int y, int width, int height) {
  // Path operators may not stand inside a text object, so the text object is closed around the
  // rectangle, given in device units, and a new one is opened with the font set again.
  content_ += "ET ";
  for (const int v : {x, y, width, height}) {
    AppendInt(content_, v);
    content_ += ' ';
  }
  content_ += "re f BT/F1 ";
  AppendInt(content_, face_.PixelSize());
  content_ += " Tf\n";
}

void PdfTextWriter::BeginPage() {
  content_.clear();
  // Device units from the printable area's top-left corner, y downwards; text flips back up.
  const double scale = 72.0 / setup_.dpi;
  // At 600 dpi the scale is 0.12; with leftPt 18, heightPt 842 and topPt 18, device point (0, 0)
  // lands at (18, 824) in PDF space, whose y runs upwards.
  AppendReal(content_, scale);
  content_ += " 0 0 ";
  AppendReal(content_, -scale);
  content_ += ' ';
  AppendInt(content_, setup_.leftPt);
  content_ += ' ';
  AppendInt(content_, setup_.heightPt - setup_.topPt);
  content_ += " cm BT/F1 ";
  AppendInt(content_, face_.PixelSize());
  content_ += " Tf\n";
}

void PdfTextWriter::EndPage() {
  content_ += "ET\n";
  // Page contents go uncompressed: on the way to the spooler, deflating them took longer than
  // sending the bytes it saved (kestor's own page model is compact enough without it).
  const int contents = BeginObject();
  out_ += "<</Length ";
  AppendInt(out_, static_cast<long long>(content_.size()));
  out_ += ">>stream\n";
  // The object's header is still in out_ and must reach the sink before the content does; the
  // content bypasses out_, so offset_ is advanced by hand.
  Drain();
  sink_(content_);
  offset_ += content_.size();
  out_ += "\nendstream\nendobj\n";
  const int pageObject = BeginObject();
  out_ += "<</Type/Page/Parent ";
  AppendInt(out_, pagesObject_);
  out_ += " 0 R/MediaBox[0 0 ";
  AppendInt(out_, setup_.widthPt);
  out_ += ' ';
  AppendInt(out_, setup_.heightPt);
  out_ += "]/Resources<</Font<</F1 ";
  AppendInt(out_, fontObject_);
  out_ += " 0 R>>>>/Contents ";
  AppendInt(out_, contents);
  out_ += " 0 R>>\nendobj\n";
  pageObjects_.push_back(pageObject);
  Drain();  // the spooler gets every page as soon as it is finished
}

void PdfTextWriter::NewPage() {
  EndPage();
  BeginPage();
}

void PdfTextWriter::Finish() {
  // A second call does nothing, so the document is closed only once.
  if (finished_) return;
  finished_ = true;
  EndPage();
  // The font comes after the last page, once used_ holds every byte the pages showed.
  WriteFont();
  BeginObject(pagesObject_);
  out_ += "<</Type/Pages/Count ";
  AppendInt(out_, static_cast<long long>(pageObjects_.size()));
  out_ += "/Kids[";
  for (const int page : pageObjects_) {
    AppendInt(out_, page);
    out_ += " 0 R ";
    if (out_.size() >= kHandOnSize) Drain();
  }
  out_ += "]>>\nendobj\n";
  BeginObject(kCatalog);
  out_ += "<</Type/Catalog/Pages " + std::to_string(pagesObject_) + " 0 R>>\nendobj\n";
  const int info = BeginObject();
  out_ += "<</Title" + Utf16Hex(title_) + "/Producer(kestor)/Creator(kestor)>>\nendobj\n";

  const std::size_t xref = offset_ + out_.size();
  out_ += "xref\n0 " + std::to_string(offsets_.size()) + "\n0000000000 65535 f \n";
  for (std::size_t i = 1; i < offsets_.size(); ++i) {
    char entry[24];
    // Each entry is exactly 20 bytes, as the cross-reference table needs; object 0's free entry
    // was written just above.
    std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", offsets_[i]);
    out_ += entry;
    if (out_.size() >= kHandOnSize) Drain();
  }
  // Size is the highest object number plus one.
  out_ += "trailer\n<</Size " + std::to_string(offsets_.size()) + "/Root 1 0 R/Info " +
          std::to_string(info) + " 0 R>>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
  Drain();
}

}  // namespace platform
