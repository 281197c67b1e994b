#include "repeat/tile.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "model/units.h"

namespace tess {

namespace {

// The simple fractions a ratio of periods is taken for, and how near it must lie.
constexpr int kMaxDenominator = 64;
constexpr double kRatioTolerance = 2e-6;
// A residue of a whole pixel count this small is rounding in the periods' measurement.
constexpr double kPixelResidue = 1e-4;
// How far the tile's width in pixels may move from the nearest to find whole pixels both
// ways, as a share of it, and at least: the pattern is then painted that much larger or
// smaller.
constexpr double kPixelSearchShare = 0.01;
constexpr int kPixelSearchLeast = 16;
const double kSqrt3 = std::sqrt(3.0);

// A number as the window shows it: a decimal comma.
std::string Number(double v, int decimals) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals, v);
  std::string s = buffer;
  for (char& c : s) {
    if (c == '.') c = ',';
  }
  return s;
}

// Units as a whole number or with a half.
std::string Units(int halves) {
  return halves % 2 == 0 ? std::to_string(halves / 2) : Number(halves / 2.0, 1);
}

int64_t Mod(int64_t v, int64_t n) {
  const int64_t r = v % n;
  return r < 0 ? r + n : r;
}

// Whether the tile of i halves of a across and k halves of b down repeats in the type's
// way on the lattice.
bool Fits(const Lattice& L, TileType type, int i, int k) {
  const bool centred = L.kind == LatticeKind::Centred;
  const auto even = [](int v) { return v % 2 == 0; };
  // Along a free axis every length is a period.
  const bool iEven = L.freeX || even(i), kEven = L.freeY || even(k);
  switch (type) {
    case TileType::Straight:
      return iEven && kEven;
    case TileType::HalfDrop: {
      // (0, H) and (W, H/2) are periods.
      if (!kEven) return false;
      const int j = k / 2;
      if (L.freeY) return true;
      if (centred) return even(i) == even(j);
      return iEven && even(j);
    }
    case TileType::HalfBrick: {
      // (W, 0) and (W/2, H) are periods.
      if (!iEven) return false;
      const int j = i / 2;
      if (L.freeX) return true;
      if (centred) return even(j) == even(k);
      return even(j) && kEven;
    }
    case TileType::Smallest:
      break;
  }
  return false;
}

double HalfTwips(int pixels) {
  return RoundHalfEven(static_cast<double>(pixels) * kTwipsPerPixel / 2);
}

}  // namespace

const char* TileTypeName(TileType type) {
  switch (type) {
    case TileType::Smallest:
      return "наименьший";
    case TileType::Straight:
      return "прямой";
    case TileType::HalfDrop:
      return "со сдвигом по вертикали на половину";
    case TileType::HalfBrick:
      return "со сдвигом по горизонтали на половину";
  }
  return "";
}

int PixelsOf(double cm, int dpi) {
  const double v = cm / 2.54 * dpi;
  return v > 0 && v < 1e9 ? std::max(1, static_cast<int>(std::lround(v))) : 0;
}

TilePlan PlanTile(const Lattice& L, float M, const TileRequest& q) {
  TilePlan best;
  const int wantW = PixelsOf(q.widthCm, q.dpi), wantH = PixelsOf(q.heightCm, q.dpi);
  if (wantW < 1 || wantH < 1 || wantW > kMaxPicturePixels || wantH > kMaxPicturePixels) {
    best.text = "Размер раппорта не годится: ширина и высота должны быть от 1 до " +
                std::to_string(kMaxPicturePixels) + " точек.";
    return best;
  }
  if (!L.periodic()) {
    best.text = L.text.empty() ? "У узора не найдено периодов: истинного раппорта нет." : L.text;
    return best;
  }
  const TileType type = q.type != TileType::Smallest ? q.type
                        : L.kind == LatticeKind::Centred && !L.freeX && !L.freeY
                            ? TileType::HalfDrop
                            : TileType::Straight;
  const double s0 = PlaneStep(M, wantW);
  // Periods measured to a few parts in ten million whose ratio is a simple fraction are
  // taken as having exactly that ratio: whole pixels both ways need it.
  double a = L.a, b = L.b;
  bool commensurate = L.freeX || L.freeY;
  if (!commensurate) {
    const double ratio = b / a;
    for (int den = 1; den <= kMaxDenominator && !commensurate; ++den) {
      const double num = std::round(ratio * den);
      if (num < 1 || std::fabs(ratio - num / den) > kRatioTolerance * ratio) continue;
      a = (a + b * den / num) / 2;
      b = a * num / den;
      commensurate = true;
    }
  }
  if (!commensurate) {
    best.text = "Периоды узора по горизонтали и по вертикали несоизмеримы (их отношение " +
                Number(L.b / L.a, 4) +
                (std::fabs(L.b / L.a - kSqrt3) < 1e-4 || std::fabs(L.a / L.b - kSqrt3) < 1e-4
                     ? ", √3: решётка шестиугольная"
                     : "") +
                "), и в целое число точек обоих сразу раппорт не уложить: истинного раппорта "
                "нет, годятся зеркальные.";
    return best;
  }
  const double ha = a / 2, hb = b / 2;
  // Whole pixels each way, and an even number of them: the painter centres its frame on
  // the plane's origin in twips, and so a tile whose sides are even is the middle of the
  // plane painted larger, pixel for pixel; the half of a half-drop or half-brick is whole too.
  const bool evenW = true, evenH = true;
  const auto around = [](double v) {
    std::vector<int> out;
    const int c = static_cast<int>(std::lround(v));
    for (int d = -4; d <= 4; ++d) {
      if (c + d >= 1) out.push_back(c + d);
    }
    return out;
  };
  const std::vector<int> across = L.freeX ? std::vector<int>{0} : around(wantW * s0 / ha);
  const std::vector<int> down = L.freeY ? std::vector<int>{0} : around(wantH * s0 / hb);
  for (const int i : across) {
    for (const int k : down) {
      if (!Fits(L, type, i, k)) continue;
      TilePlan p;
      p.type = type;
      p.halvesAcross = i;
      p.halvesDown = k;
      double W = L.freeX ? 0 : i * ha, H = L.freeY ? 0 : k * hb;
      const auto evenOut = [](int v, bool even) { return even && v % 2 ? v + 1 : v; };
      double s = s0;
      if (L.freeX && L.freeY) {
        p.width = evenOut(wantW, evenW);
        p.height = evenOut(wantH, evenH);
      } else if (L.freeX) {
        p.height = evenOut(std::max(1, static_cast<int>(std::lround(H / s0))), evenH);
        s = H / p.height;
        p.width = evenOut(wantW, evenW);
      } else if (L.freeY) {
        p.width = evenOut(std::max(1, static_cast<int>(std::lround(W / s0))), evenW);
        s = W / p.width;
        p.height = evenOut(wantH, evenH);
      } else {
        const int w0 = static_cast<int>(std::lround(W / s0));
        const int reach = std::max(kPixelSearchLeast, static_cast<int>(w0 * kPixelSearchShare));
        for (int d = 0; d <= reach && p.width == 0; ++d) {
          for (const int w : {w0 - d, w0 + d}) {
            if (w < 1 || (evenW && w % 2) || p.width) continue;
            const double hx = w * H / W;
            const double h = std::round(hx);
            if (std::fabs(hx - h) > kPixelResidue || h < 1 ||
                (evenH && static_cast<int64_t>(h) % 2)) {
              continue;
            }
            p.width = w;
            p.height = static_cast<int>(h);
          }
        }
        if (p.width == 0) continue;
        s = W / p.width;
      }
      if (p.width > kMaxPicturePixels || p.height > kMaxPicturePixels) continue;
      p.W = W > 0 ? W : s * p.width;
      p.H = H > 0 ? H : s * p.height;
      p.M = static_cast<float>(std::sqrt(s * 2 * HalfTwips(p.width) / kTwipsPerPixel));
      p.scaleChange = s0 / s - 1;
      p.widthCm = p.width * 2.54 / q.dpi;
      p.heightCm = p.height * 2.54 / q.dpi;
      p.deviation =
          std::max(std::fabs(p.widthCm / q.widthCm - 1), std::fabs(p.heightCm / q.heightCm - 1));
      p.ok = true;
      if (!best.ok || p.deviation < best.deviation - 1e-12 ||
          (std::fabs(p.deviation - best.deviation) <= 1e-12 &&
           p.width * double(p.height) < best.width * double(best.height))) {
        best = p;
      }
    }
  }
  if (!best.ok) {
    best.text = std::string("Раппорта «") + TileTypeName(type) +
                "» нужного размера у этого узора нет: его периоды по горизонтали и по "
                "вертикали не укладываются в целое число точек.";
    return best;
  }
  best.text = std::string("Раппорт «") + TileTypeName(best.type) +
              "»: " + std::to_string(best.width) + " × " + std::to_string(best.height) +
              " точек, " + Number(best.widthCm, 2) + " × " + Number(best.heightCm, 2) + " см при " +
              std::to_string(q.dpi) + " dpi (отклонение от заказанного " +
              Number(best.deviation * 100, 2) + " %)";
  if (!L.freeX || !L.freeY) {
    best.text +=
        "; периодов в нём: " + (L.freeX ? std::string("любое число") : Units(best.halvesAcross)) +
        " по горизонтали, " + (L.freeY ? std::string("любое число") : Units(best.halvesDown)) +
        " по вертикали";
  }
  if (std::fabs(best.scaleChange) >= 5e-5) {
    best.text += "; узор " + std::string(best.scaleChange > 0 ? "крупнее" : "мельче") + " на " +
                 Number(std::fabs(best.scaleChange) * 100, 2) + " %";
  }
  best.text += ".";
  return best;
}

const char* FoldName(Fold fold) {
  switch (fold) {
    case Fold::Mirror:
      return "зеркальный (pmm)";
    case Fold::P4m:
      return "калейдоскоп квадратный (p4m)";
    case Fold::P3m1:
      return "калейдоскоп шестиугольный (p3m1)";
    case Fold::P6m:
      return "калейдоскоп шестиугольный (p6m)";
  }
  return "";
}

FoldSize FoldOfSource(Fold fold, int w, int h) {
  FoldSize s{w, h, 0, 0};
  if (w < 1 || h < 1) return s;
  switch (fold) {
    case Fold::Mirror:
      s.tileWidth = 2 * w, s.tileHeight = 2 * h;
      break;
    case Fold::P4m:
      if (w == h) s.tileWidth = 2 * w, s.tileHeight = 2 * h;
      break;
    case Fold::P6m:
      s.tileWidth = 2 * w, s.tileHeight = 6 * h;
      break;
    case Fold::P3m1:
      s.tileWidth = 2 * w, s.tileHeight = 3 * h;
      break;
  }
  return s;
}

FoldSize FoldForTile(Fold fold, int tileWidth, int tileHeight) {
  const int w = std::max(1, (tileWidth + 1) / 2);
  switch (fold) {
    case Fold::Mirror:
      return FoldOfSource(fold, w, std::max(1, (tileHeight + 1) / 2));
    case Fold::P4m:
      return FoldOfSource(fold, w, w);
    case Fold::P6m:
      // The tile is 2w x 6h with 6h / 2w as near √3 as can be.
      return FoldOfSource(fold, w, std::max(1, static_cast<int>(std::lround(w / kSqrt3))));
    case Fold::P3m1:
      return FoldOfSource(fold, w, std::max(1, static_cast<int>(std::lround(2 * w / kSqrt3))));
  }
  return {};
}

namespace {

// A mirror line of a kaleidoscope's triangle: the points inside have n . p <= c.
struct Wall {
  double nx, ny, c;
};

// Reflects (u, v) in the walls it lies beyond until it lies inside them all: in a
// kaleidoscope every point of the plane reaches its triangle so.
void IntoTriangle(const Wall* walls, double& u, double& v) {
  for (int step = 0; step < 64; ++step) {
    bool moved = false;
    for (int k = 0; k < 3; ++k) {
      const Wall& w = walls[k];
      const double d = w.nx * u + w.ny * v - w.c;
      if (d > 1e-12) {
        u -= 2 * d * w.nx;
        v -= 2 * d * w.ny;
        moved = true;
      }
    }
    if (!moved) return;
  }
}

}  // namespace

void FoldSource(Fold fold, const FoldSize& f, int64_t x, int64_t y, int& sx, int& sy) {
  const int64_t tw = f.tileWidth, th = f.tileHeight;
  x = Mod(x, tw);
  y = Mod(y, th);
  // Every tile's middle lines are mirrors but p3m1's horizontal one.
  if (x >= tw / 2) x = tw - 1 - x;
  if (fold != Fold::P3m1 && y >= th / 2) y = th - 1 - y;
  switch (fold) {
    case Fold::Mirror:
      sx = static_cast<int>(x), sy = static_cast<int>(y);
      return;
    case Fold::P4m:
      // The triangle above the diagonal.
      sx = static_cast<int>(std::max(x, y)), sy = static_cast<int>(std::min(x, y));
      return;
    case Fold::P6m:
    case Fold::P3m1:
      break;
  }
  // In the tile's own measure, in which it is 1 wide and √3 high, a pixel's middle.
  double u = (static_cast<double>(x) + 0.5) / tw;
  double v = (static_cast<double>(y) + 0.5) / th * kSqrt3;
  if (fold == Fold::P6m) {
    // (0, 0), (1/2, 0), (1/2, √3/6): below the 30° line, above v = 0, left of u = 1/2.
    static const Wall walls[3] = {{0, -1, 0}, {1, 0, 0.5}, {-0.5, std::sqrt(3.0) / 2, 0}};
    IntoTriangle(walls, u, v);
  } else {
    // (0, 0), (0, 1/√3), (1/2, 1/(2√3)): right of u = 0, above the 30° line through the
    // origin, below the -30° line through (0, 1/√3).
    static const Wall walls[3] = {
        {-1, 0, 0}, {0.5, -std::sqrt(3.0) / 2, 0}, {0.5, std::sqrt(3.0) / 2, 0.5}};
    IntoTriangle(walls, u, v);
  }
  sx = std::clamp(static_cast<int>(std::floor(u * tw)), 0, f.sourceWidth - 1);
  sy = std::clamp(static_cast<int>(std::floor(v / kSqrt3 * th)), 0, f.sourceHeight - 1);
}

std::vector<uint8_t> FoldTile(Fold fold, const FoldSize& f, const uint8_t* source) {
  std::vector<uint8_t> tile(static_cast<size_t>(f.tileWidth) * f.tileHeight);
  for (int y = 0; y < f.tileHeight; ++y) {
    for (int x = 0; x < f.tileWidth; ++x) {
      int sx, sy;
      FoldSource(fold, f, x, y, sx, sy);
      tile[static_cast<size_t>(y) * f.tileWidth + x] =
          source[static_cast<size_t>(sy) * f.sourceWidth + sx];
    }
  }
  return tile;
}

}  // namespace tess

namespace tess {

FrameRequest TileFrame(const FrameRequest& base, const TilePlan& plan, PatternTable& patterns) {
  FrameRequest r = base;
  patterns = *base.patterns;
  patterns.M[base.InxFn] = plan.M;
  r.patterns = &patterns;
  r.width = plan.width;
  r.height = plan.height;
  return r;
}

bool PaintSlots(const FrameRequest& request, std::vector<uint8_t>& slots) {
  slots.assign(static_cast<size_t>(std::max(0, request.width)) * std::max(0, request.height), 0);
  if (slots.empty()) return true;
  SlotPainter painter(request);
  for (int band = 0; band < painter.bandCount(); ++band) {
    uint8_t* out = &slots[static_cast<size_t>(painter.FirstRow(band)) * request.width];
    if (!painter.PaintBand(band, out)) return false;
  }
  return true;
}

}  // namespace tess
