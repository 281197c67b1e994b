#include "repeat/lattice.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

#include "formulas/arith.h"
#include "render/colour.h"

namespace tess {

namespace {

constexpr uint8_t kFailed = 0xFF;
// A shift maps the field onto itself when at most this share of the sample points change
// their slot: rounding in the float arithmetic moves a point lying on a colour level.
constexpr double kPeriodMismatch = 5e-4;

// The pattern as a function of the plane: every point evaluated from the same working
// variables, so that its value depends on the point alone.
class PlaneFunction {
 public:
  explicit PlaneFunction(const FrameRequest& r)
      : pf_(*r.library, *r.patterns), fn_(r.InxFn), range_(r.InxRange), T2_(r.T2) {
    pf_.Aspect = 1;
    if (r.userFormula) pf_.SetUserFormula(r.InxFn, r.userFormula);
    const float M = r.InxFn >= 0 && r.InxFn <= kLastPattern ? r.patterns->M[r.InxFn] : 0.0f;
    invM_ = M != 0 ? 1.0 / M : 0;
  }
  bool Value(double X, double Y, double& z) {
    if (invM_ == 0) return false;
    const double xx = X * invM_, yy = Y * invM_;
    if (!FitsFloat(xx) || !FitsFloat(yy)) return false;
    pf_.state.w = WorkVars{};
    pf_.state.w.T2 = T2_;
    return pf_.Z(static_cast<float>(xx), static_cast<float>(yy), fn_, z);
  }
  uint8_t Slot(double X, double Y) {
    double z;
    if (!Value(X, Y, z)) return kFailed;
    return static_cast<uint8_t>(PointSlot(z, range_));
  }

 private:
  PatternFunction pf_;
  int16_t fn_, range_;
  float T2_;
  double invM_ = 0;
};

struct Sample {
  double x, y;
  uint8_t slot;
  double z;  // the value, capped where every value shows slot 0
};

class Finder {
 public:
  Finder(const FrameRequest& r, const LatticeSearch& s)
      : r_(r), range_(s.range), n_(std::max(32, s.grid)), threads_(std::max(1, r.threads)) {
    h_ = 2 * range_ / n_;
  }

  Lattice Run() {
    Lattice L;
    if (!(range_ > 0) || !r_.library || !r_.patterns) return Finish(L);
    PaintGrid();
    TakeSamples();
    if (Stop()) {
      L.cancelled = true;
      return L;
    }
    if (valid_ < n_ * n_ / 4) return Finish(L);
    const Axis ax = FindAxis(0);
    const Axis ay = Stop() ? Axis{} : FindAxis(1);
    if (Stop()) {
      Lattice stopped;
      stopped.cancelled = true;
      return stopped;
    }
    L.freeX = ax.free;
    L.freeY = ay.free;
    if (ax.period <= 0 || ay.period <= 0) return Finish(L);
    L.a = ax.period;
    L.b = ay.period;
    L.mismatch = std::max(ax.mismatch, ay.mismatch);
    L.kind = LatticeKind::Rectangular;
    // A centred lattice: halfway between is a period too. (Not along a free axis: there
    // the shortest period is as short as one likes.)
    if (!ax.free && !ay.free) {
      const double m = Mismatch(L.a / 2, L.b / 2);
      if (m <= kPeriodMismatch) {
        L.kind = LatticeKind::Centred;
        L.mismatch = std::max(L.mismatch, m);
      }
    }
    return Finish(L);
  }

 private:
  bool Stop() const { return r_.cancel && r_.cancel->load(std::memory_order_relaxed); }

  struct Axis {
    double period = 0;
    double mismatch = 1;
    bool free = false;
  };

  Lattice Finish(Lattice& L) {
    char buffer[256];
    if (L.kind == LatticeKind::None) {
      L.a = L.b = 0;
      std::snprintf(buffer, sizeof buffer,
                    "Узор не повторяется вдоль обеих осей на длине до %.4g: истинного "
                    "раппорта нет, годятся только зеркальные.",
                    range_);
      L.text = buffer;
      return L;
    }
    if (L.kind == LatticeKind::Rectangular) {
      L.u[0] = L.a, L.u[1] = 0, L.v[0] = 0, L.v[1] = L.b;
      if (L.b < L.a) std::swap(L.u, L.v);
      char across[32], down[32];
      std::snprintf(across, sizeof across, "%.6g", L.a);
      std::snprintf(down, sizeof down, "%.6g", L.b);
      std::snprintf(buffer, sizeof buffer,
                    "Прямоугольная решётка периодов: %s по горизонтали, %s по вертикали.",
                    L.freeX ? "любой" : across, L.freeY ? "любой" : down);
    } else {
      // (a/2, b/2) and, of (a, 0) and (0, b), the one that with it makes the shorter basis.
      L.u[0] = L.a / 2, L.u[1] = L.b / 2;
      if (L.a <= L.b) {
        L.v[0] = L.a, L.v[1] = 0;
      } else {
        L.v[0] = 0, L.v[1] = L.b;
      }
      std::snprintf(buffer, sizeof buffer,
                    "Центрированная решётка периодов: %.6g по горизонтали, %.6g по вертикали "
                    "и сдвиг на половину обоих.",
                    L.a, L.b);
    }
    L.text = buffer;
    if (L.freeX || L.freeY) {
      L.text += L.freeX && L.freeY ? " Узор одноцветный."
                : L.freeX          ? " По горизонтали узор не меняется."
                                   : " По вертикали узор не меняется.";
    }
    return L;
  }

  void PaintGrid() {
    grid_.assign(static_cast<size_t>(n_) * n_, kFailed);
    std::atomic<int> next{0};
    WorkerPool pool(threads_);
    pool.Run([&](int) {
      PlaneFunction f(r_);
      for (int j; !Stop() && (j = next.fetch_add(1)) < n_;) {
        const double y = -range_ + h_ * j;
        for (int i = 0; i < n_; ++i)
          grid_[static_cast<size_t>(j) * n_ + i] = f.Slot(-range_ + h_ * i, y);
      }
    });
    valid_ = std::count_if(grid_.begin(), grid_.end(), [](uint8_t s) { return s != kFailed; });
  }

  // Points spread over the searched square, the same for every pattern.
  void TakeSamples() {
    std::mt19937_64 random(20261225);
    std::uniform_real_distribution<double> at(-range_, range_);
    PlaneFunction f(r_);
    samples_.clear();
    for (int k = 0; k < kSamples * 4 && static_cast<int>(samples_.size()) < kSamples; ++k) {
      Sample s{at(random), at(random), 0, 0};
      if (!f.Value(s.x, s.y, s.z)) continue;
      s.slot = static_cast<uint8_t>(PointSlot(s.z, r_.InxRange));
      s.z = std::min(s.z, 16.5);
      samples_.push_back(s);
    }
  }

  // The share of grid points whose slot changes under a shift of `d` grid steps along the
  // axis.
  double GridMismatch(int axis, int d) const {
    int64_t differ = 0, compared = 0;
    for (int j = 0; j < n_ - (axis ? d : 0); ++j) {
      const uint8_t* row = &grid_[static_cast<size_t>(j) * n_];
      const uint8_t* other = &grid_[static_cast<size_t>(j + (axis ? d : 0)) * n_ + (axis ? 0 : d)];
      const int count = n_ - (axis ? 0 : d);
      for (int i = 0; i < count; ++i) {
        if (row[i] == kFailed || other[i] == kFailed) continue;
        ++compared;
        differ += row[i] != other[i];
      }
    }
    return compared ? static_cast<double>(differ) / compared : 1;
  }

  // The share of the sample points whose slot changes under the shift (dx, dy).
  double Mismatch(double dx, double dy) {
    PlaneFunction f(r_);
    int64_t differ = 0, compared = 0;
    for (const Sample& s : samples_) {
      if ((compared & 1023) == 0 && Stop()) return 1;
      const uint8_t slot = f.Slot(s.x + dx, s.y + dy);
      if (slot == kFailed) continue;
      ++compared;
      differ += slot != s.slot;
    }
    return compared ? static_cast<double>(differ) / compared : 1;
  }

  // How far the values move under a shift t along the axis: least at a period, growing
  // either side of it.
  double Distance(int axis, double t) {
    PlaneFunction f(r_);
    double sum = 0;
    for (int k = 0; k < kRefineSamples && k < static_cast<int>(samples_.size()); ++k) {
      if ((k & 1023) == 0 && Stop()) return 0;
      const Sample& s = samples_[k];
      double z;
      if (!f.Value(s.x + (axis ? 0 : t), s.y + (axis ? t : 0), z)) continue;
      const double d = std::min(z, 16.5) - s.z;
      sum += d * d;
    }
    return sum;
  }

  // The shift near t0 (within `half` either side) where the values move least: a scan,
  // then a golden-section search about its best point.
  double Refine(int axis, double t0, double half) {
    constexpr int kScan = 32;
    double best = t0, bestValue = Distance(axis, t0);
    for (int k = 0; k <= kScan; ++k) {
      const double t = t0 - half + 2 * half * k / kScan;
      const double v = Distance(axis, t);
      if (v < bestValue) best = t, bestValue = v;
    }
    double lo = best - 2 * half / kScan, hi = best + 2 * half / kScan;
    const double g = (std::sqrt(5.0) - 1) / 2;
    double x1 = hi - g * (hi - lo), x2 = lo + g * (hi - lo);
    double f1 = Distance(axis, x1), f2 = Distance(axis, x2);
    for (int k = 0; k < 80 && hi - lo > 1e-12 * std::max(1.0, std::fabs(t0)); ++k) {
      if (f1 <= f2) {
        hi = x2, x2 = x1, f2 = f1;
        x1 = hi - g * (hi - lo);
        f1 = Distance(axis, x1);
      } else {
        lo = x1, x1 = x2, f1 = f2;
        x2 = lo + g * (hi - lo);
        f2 = Distance(axis, x2);
      }
    }
    return (lo + hi) / 2;
  }

  // The period near t along the axis, from the slot field's edges: an edge found near a
  // sample point and the same edge one period on, each to the last bit the arithmetic
  // gives, are the period apart. Slots change in steps, and a pattern whose values are
  // whole numbers (a colour cycle's mod) is all steps, so a measure of how far the values
  // move cannot tell the period from its neighbours closer than the steps lie; the edges
  // can. The median of many such pairs; t itself where too few are found.
  double RefineByEdges(int axis, double t, double within) {
    PlaneFunction f(r_);
    const auto slot = [&](const Sample& p, double along) {
      return f.Slot(p.x + (axis ? 0 : along), p.y + (axis ? along : 0));
    };
    // Moves lo and hi (slots a and b at them) together onto the edge between them.
    const auto edge = [&](const Sample& p, double lo, double hi, uint8_t a) {
      for (int k = 0; k < 80 && hi - lo > 1e-13 * std::max(1.0, std::fabs(lo)); ++k) {
        const double mid = (lo + hi) / 2;
        if (mid <= lo || mid >= hi) break;
        (slot(p, mid) == a ? lo : hi) = mid;
      }
      return (lo + hi) / 2;
    };
    std::vector<double> found;
    const double step = h_ / 8;
    for (size_t k = 0; k < samples_.size() && found.size() < 96 && !Stop(); k += 7) {
      const Sample& p = samples_[k];
      uint8_t a = p.slot, b = a;
      double lo = 0, hi = 0;
      for (int j = 1; j <= 16 && b == a; ++j) {
        hi = j * step;
        b = slot(p, hi);
        if (b == a) lo = hi;
      }
      if (b == a || b == kFailed) continue;
      const double e1 = edge(p, lo, hi, a);
      // The same edge a period on: slot a just before it, b just after.
      const double l2 = e1 + t - within, h2 = e1 + t + within;
      if (slot(p, l2) != a || slot(p, h2) != b) continue;
      // Nothing else in between: the edge lies alone there.
      if (slot(p, e1 + t) != a && slot(p, e1 + t) != b) continue;
      found.push_back(edge(p, l2, h2, a) - e1);
    }
    if (found.size() < 8) return t;
    std::nth_element(found.begin(), found.begin() + found.size() / 2, found.end());
    return found[found.size() / 2];
  }

  // The shortest period along the axis: the coarse field's shifts that nearly map it onto
  // itself are candidates, each refined and checked on the sample points, shortest first.
  Axis FindAxis(int axis) {
    Axis out;
    const int maxShift = n_ / 2;
    std::vector<double> m(maxShift + 2, 1);
    for (int d = 1; d <= maxShift + 1; ++d) m[d] = GridMismatch(axis, d);
    // Nothing changes along the axis: any shift is a period.
    if (m[1] == 0 && m[maxShift / 2] == 0 &&
        Mismatch(axis ? 0 : h_ * 0.37, axis ? h_ * 0.37 : 0) == 0) {
      out.free = true;
      out.period = h_;  // stands for "any": the planner takes whatever size is asked
      out.mismatch = 0;
      return out;
    }
    // Off a period by up to half a grid step, the mismatch is up to half of one step's.
    const double threshold = std::max(0.6 * m[1], 0.002);
    for (int d = 2; d <= maxShift && !Stop(); ++d) {
      if (m[d] > threshold || m[d] > m[d - 1] || m[d] > m[d + 1]) continue;
      double t = Refine(axis, d * h_, 1.5 * h_);
      t = RefineByEdges(axis, t, h_ / 16);
      const double mm = Mismatch(axis ? 0 : t, axis ? t : 0);
      if (mm > kPeriodMismatch) continue;
      out.period = t;
      out.mismatch = mm;
      // A shorter period the coarse field missed is a whole part of this one.
      for (int part = 5; part >= 2; --part) {
        const double p = t / part;
        if (p < 2 * h_) continue;
        const double pm = Mismatch(axis ? 0 : p, axis ? p : 0);
        if (pm <= kPeriodMismatch) {
          out.period = p;
          out.mismatch = pm;
          break;
        }
      }
      return out;
    }
    return out;
  }

  static constexpr int kSamples = 20000;
  static constexpr int kRefineSamples = 4000;
  const FrameRequest& r_;
  double range_;
  int n_;
  int threads_;
  double h_ = 0;
  std::vector<uint8_t> grid_;
  int64_t valid_ = 0;
  std::vector<Sample> samples_;
};

}  // namespace

bool Lattice::Holds(double x, double y, double tolerance) const {
  if (kind == LatticeKind::None) return false;
  const auto whole = [tolerance](double t) { return std::fabs(t - std::round(t)) <= tolerance; };
  const double i = freeX ? 0 : x / a, k = freeY ? 0 : y / b;
  if (whole(i) && whole(k)) return true;
  return kind == LatticeKind::Centred && whole(i - 0.5) && whole(k - 0.5);
}

Lattice FindLattice(const FrameRequest& pattern, const LatticeSearch& search) {
  return Finder(pattern, search).Run();
}

double PlaneStep(float M, int width) {
  const double halfTwips = RoundHalfEven(static_cast<double>(width) * kTwipsPerPixel / 2);
  return halfTwips > 0 ? static_cast<double>(M) * M * kTwipsPerPixel / (2 * halfTwips) : 0;
}

}  // namespace tess
