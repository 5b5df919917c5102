// Finding, measuring and subsetting the text canvas's face with fontconfig, FreeType and HarfBuzz.
#include "platform/cups/font_face.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include FT_TRUETYPE_TAGS_H
#include <hb-subset.h>
#include <hb.h>

#include <algorithm>
#include <cmath>

#include "text/win1251.h"

namespace platform {
namespace {

struct FtLibrary {
  FT_Library library = nullptr;
  FtLibrary() {
    if (FT_Init_FreeType(&library) != 0) library = nullptr;
  }
  ~FtLibrary() {
    if (library != nullptr) FT_Done_FreeType(library);
  }
  FtLibrary(const FtLibrary&) = delete;
  FtLibrary& operator=(const FtLibrary&) = delete;
};

struct FtFace {
  FT_Face face = nullptr;
  ~FtFace() {
    if (face != nullptr) FT_Done_Face(face);
  }
};

struct FcPatternDeleter {
  void operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }
};
using FcPatternPtr = std::unique_ptr<FcPattern, FcPatternDeleter>;

// QFixed rounding of a 26.6 value, as QFontMetrics rounds its measures.
int Round26Dot6(FT_Pos value) { return static_cast<int>((value + 32) >> 6); }

// Qt asks fontconfig with the face name first and, for the canvas font's typewriter hint, the
// monospace family after it; the answer is the same face Qt draws with.
FcPatternPtr MatchFace(const FaceRequest& request) {
  FcPatternPtr pattern(FcPatternCreate());
  if (!pattern) return nullptr;
  FcPatternAddString(pattern.get(), FC_FAMILY,
                     reinterpret_cast<const FcChar8*>(request.family.c_str()));
  FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>("monospace"));
  FcPatternAddInteger(pattern.get(), FC_WEIGHT, request.bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern.get(), FC_SLANT, request.italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
  FcDefaultSubstitute(pattern.get());
  FcResult result = FcResultNoMatch;
  return FcPatternPtr(FcFontMatch(nullptr, pattern.get(), &result));
}

// Qt's pixel size: points at the device's resolution to two decimals, then a whole pixel.
int QtPixelSize(const FaceRequest& request) {
  const double exact = std::floor(request.points * request.dpi / 72.0 * 100.0 + 0.5) / 100.0;
  return static_cast<int>(std::floor(exact + 0.5));
}

bool HasTable(FT_Face face, FT_ULong tag) {
  FT_ULong length = 0;
  return FT_Load_Sfnt_Table(face, tag, 0, nullptr, &length) == 0 && length > 0;
}

int ToThousandths(FT_Long units, FT_UShort unitsPerEm) {
  return static_cast<int>(std::lround(units * 1000.0 / unitsPerEm));
}

}  // namespace

FontFace::~FontFace() = default;

std::unique_ptr<FontFace> FontFace::Open(const FaceRequest& request) {
  if (request.points < 1 || request.dpi < 1) return nullptr;
  FcPatternPtr match = MatchFace(request);
  if (!match) return nullptr;
  FcChar8* file = nullptr;
  int index = 0;
  if (FcPatternGetString(match.get(), FC_FILE, 0, &file) != FcResultMatch) return nullptr;
  FcPatternGetInteger(match.get(), FC_INDEX, 0, &index);
  // A style the face lacks would be imitated by Qt (emboldened, slanted); the canvas leaves
  // such faces to Qt rather than print them differently.
  int weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN;
  FcPatternGetInteger(match.get(), FC_WEIGHT, 0, &weight);
  FcPatternGetInteger(match.get(), FC_SLANT, 0, &slant);
  if (request.bold && weight < FC_WEIGHT_DEMIBOLD) return nullptr;
  if (request.italic && slant == FC_SLANT_ROMAN) return nullptr;

  static FtLibrary ft;  // FreeType keeps no per-job state worth freeing before exit
  if (ft.library == nullptr) return nullptr;
  FtFace holder;
  if (FT_New_Face(ft.library, reinterpret_cast<const char*>(file), index, &holder.face) != 0) {
    return nullptr;
  }
  FT_Face face = holder.face;
  // fontconfig makes up an italic the face lacks (a slanting matrix, and "oblique" in place of
  // the file's own slant) and a bold (emboldening); only the file itself says which it has.
  FcBool embolden = FcFalse;
  FcPatternGetBool(match.get(), FC_EMBOLDEN, 0, &embolden);
  if (request.italic && (face->style_flags & FT_STYLE_FLAG_ITALIC) == 0) return nullptr;
  if (request.bold && embolden) return nullptr;
  // Only TrueType outlines are embedded here; bitmap and PostScript-outline faces go to Qt.
  if (!FT_IS_SFNT(face) || !FT_IS_SCALABLE(face) || !HasTable(face, TTAG_glyf)) return nullptr;
  const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  const auto* post = static_cast<const TT_Postscript*>(FT_Get_Sfnt_Table(face, FT_SFNT_POST));
  // Restricted-licence and bitmap-only faces may not be embedded.
  if (os2 != nullptr && os2->version != 0xFFFF &&
      ((os2->fsType & 0x000F) == 0x0002 || (os2->fsType & 0x0200) != 0)) {
    return nullptr;
  }

  std::unique_ptr<FontFace> out(new FontFace());
  out->file_ = reinterpret_cast<const char*>(file);
  out->faceIndex_ = index;
  out->pixelSize_ = QtPixelSize(request);
  if (out->pixelSize_ < 1) return nullptr;
  if (FT_Set_Char_Size(face, 0, out->pixelSize_ * 64, 0, 0) != 0) return nullptr;
  const FT_Fixed xScale = face->size->metrics.x_scale;
  const FT_Fixed yScale = face->size->metrics.y_scale;
  out->ascent_ = Round26Dot6(FT_MulFix(face->ascender, yScale));
  out->descent_ = Round26Dot6(-FT_MulFix(face->descender, yScale));
  out->averageCharWidth_ = os2 != nullptr && os2->xAvgCharWidth > 0
                               ? Round26Dot6(FT_MulFix(os2->xAvgCharWidth, xScale))
                               : 0;
  out->fixedPitch_ = FT_IS_FIXED_WIDTH(face);
  const int px = out->pixelSize_;
  const FT_UShort upem = face->units_per_EM;
  out->underlinePosition_ =
      static_cast<int>(std::lround(face->underline_position * px / double(upem)));
  out->lineThickness_ =
      std::max(1, static_cast<int>(std::lround(face->underline_thickness * px / double(upem))));
  out->strikeOutPosition_ =
      os2 != nullptr && os2->yStrikeoutPosition > 0
          ? static_cast<int>(std::lround(os2->yStrikeoutPosition * px / double(upem)))
          : out->ascent_ / 3;

  for (int b = 0; b < 256; ++b) {
    const char16_t c = Win1251ToUnicode(static_cast<unsigned char>(b));
    FT_UInt glyph = 0;
    // Control bytes are drawn as the face's missing-glyph box, as Qt draws them.
    if (c == u'\t') {
      glyph = FT_Get_Char_Index(face, u' ');  // Qt measures a TAB as a space
    } else if (c >= 0x20 && c != 0x7F) {
      glyph = FT_Get_Char_Index(face, c);
      // The undefined byte 0x98 keeps the missing-glyph box; any other missing character would
      // be taken from another face by Qt, which this canvas does not do.
      if (glyph == 0 && c != 0xFFFD) return nullptr;
    }
    if (FT_Load_Glyph(face, glyph, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0) return nullptr;
    out->glyphs_[static_cast<std::size_t>(b)] = static_cast<std::uint16_t>(glyph);
    // Qt takes the unhinted advance, cut to 26.6, and rounds it to whole pixels.
    out->advances_[static_cast<std::size_t>(b)] = Round26Dot6(face->glyph->linearHoriAdvance >> 10);
  }
  if (out->averageCharWidth_ == 0) out->averageCharWidth_ = out->advances_['x'];

  Descriptor& d = out->descriptor_;
  d.ascent = ToThousandths(face->ascender, upem);
  d.descent = ToThousandths(face->descender, upem);
  d.capHeight = os2 != nullptr && os2->version >= 2 && os2->sCapHeight > 0
                    ? ToThousandths(os2->sCapHeight, upem)
                    : d.ascent;
  d.italicAngle = post != nullptr ? static_cast<int>(post->italicAngle >> 16) : 0;
  d.stemV = request.bold ? 120 : 80;
  d.bbox = {ToThousandths(face->bbox.xMin, upem), ToThousandths(face->bbox.yMin, upem),
            ToThousandths(face->bbox.xMax, upem), ToThousandths(face->bbox.yMax, upem)};

  const char* psName = FT_Get_Postscript_Name(face);
  std::string name = psName != nullptr ? psName : "Face";
  for (char& ch : name) {
    const bool plain = (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') ||
                       (ch >= '0' && ch <= '9') || ch == '-' || ch == '_';
    if (!plain) ch = '-';
  }
  out->postScriptName_ = name;
  return out;
}

std::string FontFace::Subset(std::span<const std::uint16_t> glyphs) const {
  hb_blob_t* blob = hb_blob_create_from_file_or_fail(file_.c_str());
  if (blob == nullptr) return {};
  hb_face_t* face = hb_face_create(blob, static_cast<unsigned>(faceIndex_));
  hb_blob_destroy(blob);
  std::string out;
  if (hb_subset_input_t* input = hb_subset_input_create_or_fail()) {
    hb_set_t* set = hb_subset_input_glyph_set(input);
    hb_set_add(set, 0);
    for (const std::uint16_t g : glyphs) hb_set_add(set, g);
    // Glyphs keep their numbers, so pages written before the subset was made stay valid.
    hb_subset_input_set_flags(input, HB_SUBSET_FLAGS_RETAIN_GIDS | HB_SUBSET_FLAGS_NO_HINTING);
    if (hb_face_t* subset = hb_subset_or_fail(face, input)) {
      hb_blob_t* data = hb_face_reference_blob(subset);
      unsigned length = 0;
      const char* bytes = hb_blob_get_data(data, &length);
      out.assign(bytes, length);
      hb_blob_destroy(data);
      hb_face_destroy(subset);
    }
    hb_subset_input_destroy(input);
  }
  hb_face_destroy(face);
  return out;
}

}  // namespace platform
