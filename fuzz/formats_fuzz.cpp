// Any bytes as a picture's recipe, as a PNG to take a recipe from, as a GIMP palette, as an
// Adobe swatch file, as a colour library's CSV, as a PNG or JPEG to sample and as pixels to take 16 colours from: every
// reader must end cleanly, within the fuzzer's memory limit, and whatever it accepted must
// write out as something that reads back the same.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "image/picture_reader.h"
#include "image/recipe.h"
#include "palette/colour_library.h"
#include "palette/exchange.h"
#include "palette/from_picture.h"
#include "render/oklab.h"
#include "store/ini.h"

namespace {

[[noreturn]] void Fail(const char* what, const std::string& detail) {
  std::fprintf(stderr, "%s\n%s\n", what, detail.c_str());
  std::abort();
}

void CheckResult(const std::optional<tess::Problem>& problem, const char* reader) {
  if (problem && problem->text.empty()) Fail(reader, "a refusal without a text");
}

std::string TextOf(const std::optional<tess::Problem>& problem) {
  return problem ? problem->text : std::string();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);

  const tess::RecipeResult text = tess::ParseRecipe(bytes);
  CheckResult(text.problem, "recipe");
  if (text.ok()) {
    const std::string written = tess::FormatRecipe(text.recipe);
    const tess::RecipeResult again = tess::ParseRecipe(written);
    if (!again.ok() || !(again.recipe == text.recipe)) Fail("a recipe reads back changed", written);
  }

  const tess::RecipeResult png = tess::ReadRecipeFromPngBytes(bytes, "fuzz.png");
  CheckResult(png.problem, "recipe from PNG");
  if (png.ok() && !tess::ParseRecipe(tess::FormatRecipe(png.recipe)).ok()) {
    Fail("a recipe from a PNG does not write out", tess::FormatRecipe(png.recipe));
  }

  const tess::PaletteFileResult gpl = tess::ParseGpl(bytes);
  CheckResult(gpl.problem, "GIMP palette");
  if (gpl.ok()) {
    const tess::PaletteFileResult again =
        tess::ParseGpl(tess::FormatGpl(gpl.palettes[0].name, gpl.palettes));
    if (!again.ok() || again.palettes[0].colours != gpl.palettes[0].colours) {
      Fail("a GIMP palette reads back changed", TextOf(again.problem));
    }
  }

  const tess::PaletteFileResult ase = tess::ParseAse(bytes);
  CheckResult(ase.problem, "swatch file");
  if (ase.ok()) {
    const tess::PaletteFileResult again = tess::ParseAse(tess::FormatAse(ase.palettes));
    if (!again.ok() || again.palettes.size() != ase.palettes.size())
      Fail("a swatch file reads back changed", TextOf(again.problem));
    for (size_t k = 0; k < ase.palettes.size(); ++k) {
      if (again.palettes[k].name != ase.palettes[k].name ||
          again.palettes[k].colours != ase.palettes[k].colours) {
        Fail("a swatch file's palette reads back changed", ase.palettes[k].name);
      }
    }
    for (const tess::NamedPalette& p : ase.palettes) {
      if (!tess::NameFault(tess::UsablePaletteName(p.name, "fuzz")).empty()) {
        Fail("a palette name the table cannot take", p.name);
      }
    }
  }

  const tess::ColourLibraryResult csv = tess::ParseColourCsv(bytes, "fuzz");
  CheckResult(csv.problem, "colour library");
  if (csv.ok() == csv.library.colours.empty()) Fail("a colour library without colours", "");
  for (const tess::LibraryColour& c : csv.library.colours) {
    if (c.name.empty()) Fail("a library colour without a name", tess::HexOf(c.rgb));
    if (!(c.lab.L >= 0 && c.lab.L <= 100)) Fail("a library colour's L out of range", c.name);
  }

  // The bytes as a PNG or JPEG to take colours from: refused, or within the grid's bound.
  const tess::PictureSample picture = tess::SamplePictureBytes(bytes, "fuzz", 4096);
  CheckResult(picture.problem, "picture");
  if (picture.ok() && (picture.colours.empty() || picture.colours.size() > 2 * 4096)) {
    Fail("a picture sampled off its grid", std::to_string(picture.colours.size()));
  }

  // The bytes as pixels, three to a colour.
  std::vector<tess::Colour> pixels;
  for (size_t i = 0; i + 2 < size && pixels.size() < 4096; i += 3) {
    pixels.push_back(tess::RGB(data[i], data[i + 1], data[i + 2]));
  }
  if (!pixels.empty()) {
    const auto colours = tess::SixteenColoursOf(pixels);
    for (size_t k = 1; k < colours.size(); ++k) {
      // Dark to light, but for the rounding of each colour to whole channels, which near
      // black moves the lightness by up to a few hundredths.
      if (tess::ToLab(colours[k]).L + 0.05 < tess::ToLab(colours[k - 1]).L) {
        Fail("16 colours out of order", std::to_string(k));
      }
    }
  }
  return 0;
}
