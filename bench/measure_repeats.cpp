// How many patterns of a settings file get a true tile near a size asked for: for every
// pattern at its own scale, the lattice of its periods, the tile of the smallest type as
// near as it can be to W x H cm at a resolution, and whether that lies within a tolerance.
// Each tile found is also laid 3 x 3 against the plane painted directly at a low resolution,
// and the share of pixels that differ is told.
//
//   measure_repeats FILE.ini [W_CM H_CM DPI TOLERANCE_PERCENT]   (32 32 150 2 by default)
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "repeat/lattice.h"
#include "repeat/tile.h"
#include "store/ini.h"

namespace {

// The share of pixels of 3 x 3 tiles that differ from the plane painted over the same area.
double SeamMismatch(const tess::FrameRequest& base, const tess::TilePlan& plan) {
  tess::PatternTable tileTable, planeTable;
  std::vector<uint8_t> tile, plane;
  if (!tess::PaintSlots(tess::TileFrame(base, plan, tileTable), tile)) return 1;
  tess::TilePlan wide = plan;
  wide.width *= 3;
  wide.height *= 3;
  wide.M = static_cast<float>(std::sqrt(tess::PlaneStep(plan.M, plan.width) * 3 * plan.width));
  if (!tess::PaintSlots(tess::TileFrame(base, wide, planeTable), plane)) return 1;
  const int w = plan.width, h = plan.height, W = 3 * w;
  int64_t differ = 0;
  for (int y = 0; y < 3 * h; ++y) {
    for (int x = 0; x < W; ++x) {
      const int column = x / w, row = y / h;
      int tx = x % w, ty = y % h;
      if (plan.type == tess::TileType::HalfDrop) ty = ((y - (column - 1) * h / 2) % h + h) % h;
      if (plan.type == tess::TileType::HalfBrick) tx = ((x - (row - 1) * w / 2) % w + w) % w;
      differ += tile[static_cast<size_t>(ty) * w + tx] != plane[static_cast<size_t>(y) * W + x];
    }
  }
  return static_cast<double>(differ) / (static_cast<double>(W) * 3 * h);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 && argc != 6) {
    std::fprintf(stderr, "measure_repeats FILE.ini [W_CM H_CM DPI TOLERANCE_PERCENT]\n");
    return 2;
  }
  tess::Database db;
  if (const auto problem = tess::ReadINIFile(argv[1], db)) {
    std::fprintf(stderr, "%s\n", problem->text.c_str());
    return 1;
  }
  tess::TileRequest want;
  want.widthCm = argc == 6 ? std::atof(argv[2]) : 32;
  want.heightCm = argc == 6 ? std::atof(argv[3]) : 32;
  want.dpi = argc == 6 ? std::atoi(argv[4]) : 150;
  const double tolerance = (argc == 6 ? std::atof(argv[5]) : 2) / 100;
  int periodic = 0, centred = 0, within = 0, planned = 0, within5 = 0, within10 = 0;
  double worstSeam = 0;
  const int last = std::min<int>(db.patterns.InxFns, tess::kFormulaCount - 1);
  for (int n = 0; n <= last; ++n) {
    tess::FrameRequest r;
    r.library = &tess::kLibraryTess0707;
    r.patterns = &db.patterns;
    r.palettes = &db.palettes;
    r.InxFn = static_cast<int16_t>(n);
    r.threads = tess::ThreadCount();
    const float M = db.patterns.M[n];
    const int w = tess::PixelsOf(want.widthCm, want.dpi),
              h = tess::PixelsOf(want.heightCm, want.dpi);
    tess::LatticeSearch search;
    search.range = 3 * tess::PlaneStep(M, w) * std::max(w, h);
    const tess::Lattice L = tess::FindLattice(r, search);
    const tess::TilePlan plan = tess::PlanTile(L, M, want);
    periodic += L.periodic();
    centred += L.kind == tess::LatticeKind::Centred;
    planned += plan.ok;
    const bool near = plan.ok && plan.deviation <= tolerance;
    within += near;
    within5 += plan.ok && plan.deviation <= 0.05;
    within10 += plan.ok && plan.deviation <= 0.10;
    double seam = -1;
    if (plan.ok) {
      // The same tile at a low resolution: the same periods, a fifth of the pixels.
      tess::TileRequest low = want;
      low.dpi = std::max(10, want.dpi / 6);
      const tess::TilePlan small = tess::PlanTile(L, M, low);
      if (small.ok) {
        seam = SeamMismatch(r, small);
        worstSeam = std::max(worstSeam, seam);
      }
    }
    std::printf("%3d  M=%-7g %-13s a=%-10.6g b=%-10.6g %s%s", n, M,
                L.kind == tess::LatticeKind::None          ? "none"
                : L.kind == tess::LatticeKind::Rectangular ? "rectangular"
                                                           : "centred",
                L.a, L.b, plan.ok ? (near ? "WITHIN " : "       ") : "", plan.ok ? "" : "-");
    if (plan.ok) {
      std::printf("%5d x %-5d %6.2f %%  %s", plan.width, plan.height, plan.deviation * 100,
                  tess::TileTypeName(plan.type));
      if (seam >= 0) std::printf("  seam %.2e", seam);
    }
    std::printf("\n");
  }
  std::printf(
      "\n%d patterns: %d periodic along both axes (%d of them centred), %d with a true tile, "
      "%d within ±%g %% of %g x %g cm at %d dpi (%d within ±5 %%, %d within ±10 %%); worst share "
      "of differing pixels laid 3 x 3: %.2e\n",
      last + 1, periodic, centred, planned, within, tolerance * 100, want.widthCm, want.heightCm,
      want.dpi, within5, within10, worstSeam);
  return 0;
}
