// Finding, measuring and subsetting the text canvas's face with fontconfig, FreeType and HarfBuzz.
#include "platform/cups/font_face.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include <sys/stat.h>
#include <unistd.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include FT_TRUETYPE_TAGS_H
#include <hb-subset.h>
#include <hb.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <vector>

#include "platform/cups/face_cache.h"
#include "platform/trace.h"
#include "platform/win1251.h"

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

// What fontconfig reads besides its files: the user, the program's name, and the variables
// that place its configuration and fonts or choose the language. Nothing when the answer may not
// be kept (a configuration read under another root).
std::optional<std::string> EnvironmentKey() {
  if (std::getenv("FONTCONFIG_SYSROOT") != nullptr) return std::nullopt;
  std::string key = std::to_string(::geteuid()) + '\n' + program_invocation_short_name + '\n';
  for (const char* name :
       {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_DATA_DIRS", "XDG_CACHE_HOME",
        "FONTCONFIG_FILE", "FONTCONFIG_PATH", "FC_LANG", "LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(name);
    key += name;
    key += value != nullptr ? std::string("=") + value : std::string("-");
    key += '\n';
  }
  return key;
}

std::string Home() {
  const char* home = std::getenv("HOME");
  return home != nullptr ? home : "";
}

std::string XdgConfigHome() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  return xdg != nullptr && xdg[0] == '/' ? std::string(xdg) : Home() + "/.config";
}

std::string_view Trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

bool HasPrefix(std::string_view tag, std::string_view prefix) {
  return tag.find("prefix=\"" + std::string(prefix) + '"') != std::string_view::npos ||
         tag.find("prefix='" + std::string(prefix) + '\'') != std::string_view::npos;
}

// The elements <NAME ...>CONTENT</NAME> of a configuration file, commented out or not (a path
// too many only costs a look at it): each tag's attributes and its trimmed content. False when
// the file cannot be read this simply.
bool Elements(const std::string& text, std::string_view name,
              std::vector<std::pair<std::string_view, std::string_view>>& found) {
  const std::string open = "<" + std::string(name);
  const std::string close = "</" + std::string(name) + ">";
  for (std::size_t at = text.find(open); at != std::string::npos; at = text.find(open, at + 1)) {
    const std::size_t after = at + open.size();
    if (after >= text.size()) return false;
    const char next = text[after];
    if (next != '>' && next != ' ' && next != '\t' && next != '\n' && next != '\r') continue;
    const std::size_t tagEnd = text.find('>', after);
    if (tagEnd == std::string::npos) return false;
    const std::string_view tag(text.data() + at, tagEnd - at);
    if (tag.back() == '/') continue;
    const std::size_t end = text.find(close, tagEnd);
    if (end == std::string::npos) return false;
    const std::string_view content =
        Trimmed(std::string_view(text.data() + tagEnd + 1, end - tagEnd - 1));
    if (content.empty() || content.find_first_of("&<") != std::string_view::npos) return false;
    found.emplace_back(tag, content);
  }
  return true;
}

// Every path a configuration file makes fontconfig read, found or not, for an <include>: where
// a file created later would change the answer. False when the file uses a form whose paths
// depend on more than the environment key holds (the current folder) or cannot be read simply.
bool AddIncludedPaths(const std::string& file, std::vector<std::string>& paths) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::pair<std::string_view, std::string_view>> includes, dirs;
  if (!Elements(text, "include", includes) || !Elements(text, "dir", dirs)) return false;
  for (const auto& [tag, content] : dirs) {
    // Font folders come resolved from fontconfig itself; only those of the current folder
    // would differ between two runs with the same key.
    const bool anchored = content[0] == '/' || content[0] == '~' || HasPrefix(tag, "xdg") ||
                          HasPrefix(tag, "relative");
    if (!anchored || HasPrefix(tag, "cwd") || HasPrefix(tag, "default")) return false;
  }
  const std::string folder = file.substr(0, file.rfind('/'));
  for (const auto& [tag, content] : includes) {
    const std::string name(content);
    if (HasPrefix(tag, "xdg")) {
      paths.push_back(XdgConfigHome() + '/' + name);
    } else if (tag.find("prefix") != std::string_view::npos) {
      return false;
    } else if (name[0] == '/') {
      paths.push_back(name);
    } else if (name[0] == '~') {
      paths.push_back(Home() + name.substr(1));
    } else {
      // A relative name is looked for along the configuration path and beside the file.
      if (const char* path = std::getenv("FONTCONFIG_PATH")) {
        std::stringstream dirsOnPath(path);
        for (std::string dir; std::getline(dirsOnPath, dir, ':');) {
          if (!dir.empty()) paths.push_back(dir + '/' + name);
        }
      }
      paths.push_back(folder + '/' + name);
      paths.push_back("/etc/fonts/" + name);
    }
  }
  return true;
}

std::vector<std::string> Listed(FcStrList* list) {
  std::vector<std::string> out;
  if (list == nullptr) return out;
  while (FcChar8* s = FcStrListNext(list)) out.emplace_back(reinterpret_cast<const char*>(s));
  FcStrListDone(list);
  return out;
}

// What fontconfig's answer came from: its configuration files and folders, the files they
// include or would include were they there, the font folders and the face's own file. Nothing
// when that cannot be told.
std::optional<std::vector<FileState>> MatchSources(const std::string& faceFile) {
  FcConfig* config = FcConfigGetCurrent();
  if (config == nullptr) return std::nullopt;
  std::vector<std::string> paths = Listed(FcConfigGetConfigFiles(config));
  if (paths.empty()) return std::nullopt;
  for (std::size_t i = 0, loaded = paths.size(); i < loaded; ++i) {
    struct stat st {};
    if (::stat(paths[i].c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
        !AddIncludedPaths(paths[i], paths)) {
      return std::nullopt;
    }
  }
  for (std::string& dir : Listed(FcConfigGetConfigDirs(config))) paths.push_back(std::move(dir));
  for (std::string& dir : Listed(FcConfigGetFontDirs(config))) paths.push_back(std::move(dir));
  paths.push_back(faceFile);
  std::sort(paths.begin(), paths.end());
  paths.erase(std::unique(paths.begin(), paths.end()), paths.end());
  std::vector<FileState> sources;
  sources.reserve(paths.size());
  for (const std::string& path : paths) sources.push_back(Observe(path));
  return sources;
}

std::string FaceKey(const FaceRequest& request, const std::string& environment) {
  return "face\n" + request.family + '\n' + std::to_string(request.points) + ' ' +
         std::to_string(request.dpi) + ' ' + (request.bold ? "bold " : "") +
         (request.italic ? "italic " : "") + '\n' + environment;
}

constexpr std::string_view kNoFace = "none";

}  // namespace

std::unique_ptr<FontFace> FontFace::Open(const FaceRequest& request) {
  if (request.points < 1 || request.dpi < 1) return nullptr;
  const std::optional<std::string> environment = EnvironmentKey();
  std::string matchedFile;
  if (!environment) return Find(request, matchedFile);
  const std::string key = FaceKey(request, *environment);
  if (const std::optional<std::string> kept = FaceCache::Take("face", key)) {
    if (*kept == kNoFace) return nullptr;
    if (std::unique_ptr<FontFace> face = FromCacheResult(*kept)) return face;
  }
  std::unique_ptr<FontFace> face = Find(request, matchedFile);
  std::optional<std::vector<FileState>> sources = MatchSources(matchedFile);
  if (sources) {
    // The measures are this program's own arithmetic: another build of it measures anew.
    sources->push_back(Observe("/proc/self/exe"));
    FaceCache::Keep("face", key, *sources, face ? face->CacheResult() : std::string(kNoFace));
  } else {
    Trace("face cache: the configuration's sources could not be told; the face is not kept");
  }
  return face;
}

std::string FontFace::CacheResult() const {
  CacheWriter out;
  out.Text(file_);
  out.Text(postScriptName_);
  for (const int v :
       {faceIndex_, pixelSize_, fixedPitch_ ? 1 : 0, ascent_, descent_, averageCharWidth_,
        underlinePosition_, strikeOutPosition_, lineThickness_, descriptor_.ascent,
        descriptor_.descent, descriptor_.capHeight, descriptor_.italicAngle, descriptor_.stemV,
        descriptor_.bbox[0], descriptor_.bbox[1], descriptor_.bbox[2], descriptor_.bbox[3]}) {
    out.Number(static_cast<std::uint64_t>(static_cast<std::int64_t>(v)));
  }
  for (const int advance : advances_) out.Number(static_cast<std::uint64_t>(advance));
  for (const std::uint16_t glyph : glyphs_) out.Number(glyph);
  return out.out;
}

std::unique_ptr<FontFace> FontFace::FromCacheResult(std::string_view result) {
  CacheReader in{result};
  std::unique_ptr<FontFace> face(new FontFace());
  face->file_ = std::string(in.Text());
  face->postScriptName_ = std::string(in.Text());
  const auto next = [&in] { return static_cast<int>(static_cast<std::int64_t>(in.Number())); };
  face->faceIndex_ = next();
  face->pixelSize_ = next();
  face->fixedPitch_ = next() != 0;
  face->ascent_ = next();
  face->descent_ = next();
  face->averageCharWidth_ = next();
  face->underlinePosition_ = next();
  face->strikeOutPosition_ = next();
  face->lineThickness_ = next();
  Descriptor& d = face->descriptor_;
  d.ascent = next();
  d.descent = next();
  d.capHeight = next();
  d.italicAngle = next();
  d.stemV = next();
  for (int& v : d.bbox) v = next();
  for (int& advance : face->advances_) advance = next();
  for (std::uint16_t& glyph : face->glyphs_) glyph = static_cast<std::uint16_t>(in.Number());
  if (in.damaged || !in.rest.empty() || face->file_.empty() || face->pixelSize_ < 1) return nullptr;
  return face;
}

std::string FontFace::Subset(std::span<const std::uint16_t> glyphs) const {
  std::string key = "subset\n" + file_ + '\n' + std::to_string(faceIndex_) + '\n';
  for (const std::uint16_t g : glyphs) key += std::to_string(g) + ' ';
  if (std::optional<std::string> kept = FaceCache::Take("subset", key)) return std::move(*kept);
  const FileState file = Observe(file_);
  std::string subset = CutDown(glyphs);
  // Kept only when the file did not change while it was cut down.
  if (!subset.empty() && StillAsSeen(file)) FaceCache::Keep("subset", key, {file}, subset);
  return subset;
}

FontFace::~FontFace() = default;

std::unique_ptr<FontFace> FontFace::Find(const FaceRequest& request, std::string& matchedFile) {
  FcPatternPtr match = MatchFace(request);
  if (!match) return nullptr;
  FcChar8* file = nullptr;
  int index = 0;
  if (FcPatternGetString(match.get(), FC_FILE, 0, &file) != FcResultMatch) return nullptr;
  matchedFile = reinterpret_cast<const char*>(file);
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

std::string FontFace::CutDown(std::span<const std::uint16_t> glyphs) const {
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
