// `vantorn fonts`: the font images the tool carries, without a printer, so a technician can tell
// which image a font family gets, check its digest, see how a text will print with it, and take the
// images out as files.

#include <algorithm>
#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/text_table.h"
#include "fonts/catalogue.h"
#include "fonts/glyph_lookup.h"
#include "fonts/glyph_sheet.h"
#include "fonts/layout.h"
#include "util/path_text.h"
#include "util/private_files.h"
#include "util/sha256.h"
#include "util/text.h"

namespace {

// Glyphs drawn side by side: three 24-column glyphs with their gaps fit a terminal of 80 columns.
constexpr size_t kGlyphsPerBand = 3;
constexpr size_t kGlyphGap = 2;

std::vector<const FontImage*> ImagesOf(const FontFamilyEntry& entry) {
  std::vector<const FontImage*> images{&FontImageOf(entry.image)};
  if (entry.secondImage) images.push_back(&FontImageOf(*entry.secondImage));
  return images;
}

// A field of the family's images, "A" or for a payload of two "A + B".
std::string Joined(const FontFamilyEntry& entry, std::string_view FontImage::*field) {
  std::string text;
  for (const FontImage* image : ImagesOf(entry)) {
    text += (text.empty() ? "" : " + ") + std::string(image->*field);
  }
  return text;
}

std::string PayloadSha256(const FontFamilyEntry& entry) {
  std::vector<std::span<const uint8_t>> parts;
  for (const FontImage* image : ImagesOf(entry)) parts.push_back(image->bytes);
  return Sha256Hex(parts);
}

ExitStatus List(CommandContext& context) {
  JsonValue::Array families;
  // The sources and digests are too wide for a terminal: they are in --json.
  std::vector<std::vector<std::string>> rows{{"FAMILY", "IMAGE", "SIZE", "CHARSET"}};
  for (int family = 1; family <= 9; ++family) {
    const FontFamilyEntry& entry = *FontFamilyEntryOf(family);
    const std::string image = Joined(entry, &FontImage::name);
    const std::string charset = Joined(entry, &FontImage::charset);
    const std::string source = Joined(entry, &FontImage::source);
    const std::string sha256 = PayloadSha256(entry);
    families.emplace_back(JsonValue::Object{{"family", family},
                                            {"image", image},
                                            {"size", static_cast<int64_t>(entry.payloadSize)},
                                            {"charset", charset},
                                            {"source", source},
                                            {"sha256", sha256}});
    rows.push_back({std::to_string(family), image, std::to_string(entry.payloadSize), charset});
  }
  if (context.options.json) {
    context.report.emplace_back("fonts", std::move(families));
  } else {
    context.out << TextTable(rows)
                << "\nEach image's source fonts and SHA-256: vantorn fonts --json\n";
    for (const FontImage& image : FontImages()) {
      if (const std::string_view note = LayoutNote(image.id); !note.empty()) {
        context.out << note << "\n";
      }
    }
  }
  return ExitStatus::Success;
}

std::string CodePointName(char32_t c) {
  std::string hex;
  for (uint32_t rest = c; rest != 0 || hex.size() < 4; rest >>= 4) {
    hex.insert(hex.begin(), HexChar(rest, HexCase::Upper));
  }
  return "U+" + hex;
}

struct ShownGlyph {
  std::string label;  // what the glyph is and where it lies, at most 24 columns of ASCII
  std::span<const uint8_t, kGlyphSlotBytes> bytes;
};

// Bands of glyphs side by side, each glyph 24 columns by 12 lines: a half block a dot, the upper
// half the even row.
std::string Drawing(const std::vector<ShownGlyph>& glyphs) {
  constexpr size_t kColumns = kGlyphRowBytes * 8;
  static constexpr const char* kBlocks[] = {" ", "\u2584", "\u2580", "\u2588"};
  std::string text;
  for (size_t first = 0; first < glyphs.size(); first += kGlyphsPerBand) {
    const size_t end = std::min(glyphs.size(), first + kGlyphsPerBand);
    if (first > 0) text += "\n";
    std::string labels;
    for (size_t i = first; i < end; ++i) {
      labels += glyphs[i].label;
      if (i + 1 < end) labels += std::string(kColumns + kGlyphGap - glyphs[i].label.size(), ' ');
    }
    text += labels + "\n";
    for (size_t row = 0; row < kGlyphRows; row += 2) {
      std::string line;
      for (size_t i = first; i < end; ++i) {
        if (i > first) line += std::string(kGlyphGap, ' ');
        for (size_t column = 0; column < kColumns; ++column) {
          line += kBlocks[(GlyphDot(glyphs[i].bytes, row, column) ? 2 : 0) +
                          (GlyphDot(glyphs[i].bytes, row + 1, column) ? 1 : 0)];
        }
      }
      text += std::string(TrimEnd(line, " ")) + "\n";
    }
  }
  return text;
}

ExitStatus Show(CommandContext& context, int family) {
  if (context.options.arguments.size() != 1) {
    context.usageError = "fonts --show FAMILY takes one TEXT";
    return ExitStatus::Usage;
  }
  const std::optional<std::u32string> characters = CharactersOfUtf8(context.options.arguments[0]);
  if (!characters || characters->empty()) {
    context.usageError = "fonts --show: TEXT must be UTF-8 text of one character or more";
    return ExitStatus::Usage;
  }
  const FontFamilyEntry& entry = *FontFamilyEntryOf(family);
  const std::string images = Joined(entry, &FontImage::name);

  std::vector<ShownGlyph> shown;
  JsonValue::Array glyphsReport, missingReport;
  for (const char32_t c : *characters) {
    // A control character is named by its code point alone.
    std::string character;
    if (c >= 0x20 && c != 0x7F) AppendUtf8(character, c);
    if (c == U' ') {
      // The printer prints a space blank whatever the font; it is not missing from the image.
      static constexpr std::array<uint8_t, kGlyphSlotBytes> kBlank{};
      shown.push_back({CodePointName(c) + " space", kBlank});
      glyphsReport.emplace_back(JsonValue::Object{{"character", character},
                                                  {"code_point", CodePointName(c)},
                                                  {"image", JsonValue()},
                                                  {"slot", JsonValue()},
                                                  {"offset", JsonValue()},
                                                  {"bytes", HexText(kBlank)}});
      continue;
    }
    const std::optional<PayloadGlyph> glyph = GlyphOfCharacter(entry, c);
    if (!glyph) {
      context.host.Diagnostic(CodePointName(c) + (character.empty() ? "" : " '" + character + "'") +
                              " is not in " + images);
      missingReport.emplace_back(
          JsonValue::Object{{"character", character}, {"code_point", CodePointName(c)}});
      continue;
    }
    const std::string_view imageName = FontImageOf(glyph->image).name;
    std::string label = CodePointName(c) + " ";
    // With two images in the payload, the label says which one holds the glyph.
    if (entry.secondImage) label += std::string(imageName.substr(imageName.find('_') + 1)) + " ";
    label += "slot " + std::to_string(glyph->slot);
    shown.push_back({std::move(label), glyph->bytes});
    glyphsReport.emplace_back(
        JsonValue::Object{{"character", character},
                          {"code_point", CodePointName(c)},
                          {"image", imageName},
                          {"slot", static_cast<int64_t>(glyph->slot)},
                          {"offset", static_cast<int64_t>(glyph->payloadOffset)},
                          {"bytes", HexText(glyph->bytes)}});
  }
  const bool allHeld = missingReport.empty();
  if (context.options.json) {
    context.report.emplace_back("family", family);
    context.report.emplace_back("glyphs", std::move(glyphsReport));
    context.report.emplace_back("missing", std::move(missingReport));
  } else {
    context.out << "family " << family << ": " << images << "\n";
    if (!shown.empty()) context.out << "\n" << Drawing(shown);
  }
  // What is not in the image does not print as typed: a script checking a text sees it.
  return allHeld ? ExitStatus::Success : ExitStatus::Failed;
}

ExitStatus Export(CommandContext& context) {
  const std::filesystem::path dir = PathOfUtf8(context.options.exportDir);
  if (const Result<void, FileError> made = MakeFolders(Utf8OfPath(dir)); !made) {
    context.host.Diagnostic(made.failure().reason);
    return ExitStatus::Failed;
  }
  JsonValue::Array files;
  std::vector<std::vector<std::string>> rows;
  const auto write = [&](const std::string& name, std::span<const uint8_t> bytes) {
    const std::string path = Utf8OfPath(dir / name);
    const Result<void, FileError> written = ReplaceFile(path, bytes.data(), bytes.size());
    if (!written) {
      context.host.Diagnostic(written.failure().reason);
      return false;
    }
    files.emplace_back(
        JsonValue::Object{{"path", path}, {"size", static_cast<int64_t>(bytes.size())}});
    rows.push_back({path, std::to_string(bytes.size()) + " bytes"});
    return true;
  };
  bool ok = true;
  for (const FontImage& image : FontImages()) {
    const std::string name(image.name);
    ok = write(name + ".bin", image.bytes) && write(name + ".png", GlyphSheetPng(image.bytes));
    if (!ok) break;
  }
  if (context.options.json) {
    context.report.emplace_back("files", std::move(files));
  } else {
    context.out << TextTable(rows);
  }
  return ok ? ExitStatus::Success : ExitStatus::Failed;
}

}  // namespace

ExitStatus RunFonts(CommandContext& context) {
  const GlobalOptions& options = context.options;
  if (options.showFamily && !options.exportDir.empty()) {
    context.usageError = "fonts: --show and --export do not go together";
    return ExitStatus::Usage;
  }
  if (options.showFamily) return Show(context, *options.showFamily);
  if (!options.arguments.empty()) {
    context.usageError = "fonts takes TEXT only after --show FAMILY";
    return ExitStatus::Usage;
  }
  if (!options.exportDir.empty()) return Export(context);
  return List(context);
}
