#include "palette/from_picture.h"

#include <algorithm>
#include <map>

#include "image/picture_reader.h"
#include "render/oklab.h"

namespace tess {

namespace {

struct Point {
  Lab lab;
  double weight;  // how many pixels have this colour
};

double Distance(const Lab& a, const Lab& b) {
  const double dL = a.L - b.L, da = a.a - b.a, db = a.b - b.b;
  return dL * dL + da * da + db * db;
}

double Axis(const Lab& c, int axis) { return axis == 0 ? c.L : axis == 1 ? c.a : c.b; }

bool Darker(const Lab& x, const Lab& y) {
  if (x.L != y.L) return x.L < y.L;
  if (x.a != y.a) return x.a < y.a;
  return x.b < y.b;
}

Lab Mean(const std::vector<Point>& points, const std::vector<size_t>& members) {
  Lab sum;
  double weight = 0;
  for (const size_t i : members) {
    sum.L += points[i].lab.L * points[i].weight;
    sum.a += points[i].lab.a * points[i].weight;
    sum.b += points[i].lab.b * points[i].weight;
    weight += points[i].weight;
  }
  return {sum.L / weight, sum.a / weight, sum.b / weight};
}

// Median cut: the box with the widest spread along any axis, weighted by its pixels, is
// split at its weighted median along that axis, until there are 16 boxes.
std::vector<std::vector<size_t>> MedianCut(const std::vector<Point>& points) {
  std::vector<std::vector<size_t>> boxes(1);
  for (size_t i = 0; i < points.size(); ++i) boxes[0].push_back(i);
  while (boxes.size() < kStoredColours) {
    size_t best = boxes.size();
    int bestAxis = 0;
    double bestScore = 0;
    for (size_t k = 0; k < boxes.size(); ++k) {
      if (boxes[k].size() < 2) continue;
      double weight = 0;
      for (const size_t i : boxes[k]) weight += points[i].weight;
      for (int axis = 0; axis < 3; ++axis) {
        double lo = 1e9, hi = -1e9;
        for (const size_t i : boxes[k]) {
          lo = std::min(lo, Axis(points[i].lab, axis));
          hi = std::max(hi, Axis(points[i].lab, axis));
        }
        const double score = (hi - lo) * weight;
        if (score > bestScore) {
          bestScore = score;
          best = k;
          bestAxis = axis;
        }
      }
    }
    if (best == boxes.size()) break;  // nothing left to split
    std::vector<size_t>& box = boxes[best];
    std::stable_sort(box.begin(), box.end(), [&](size_t x, size_t y) {
      return Axis(points[x].lab, bestAxis) < Axis(points[y].lab, bestAxis);
    });
    double total = 0;
    for (const size_t i : box) total += points[i].weight;
    double below = 0;
    size_t cut = 0;
    while (cut + 1 < box.size() && below + points[box[cut]].weight <= total / 2) {
      below += points[box[cut]].weight;
      ++cut;
    }
    cut = std::max<size_t>(cut, 1);
    std::vector<size_t> upper(box.begin() + static_cast<ptrdiff_t>(cut), box.end());
    box.resize(cut);
    boxes.push_back(std::move(upper));
  }
  return boxes;
}

}  // namespace

std::array<Colour, kStoredColours> SixteenColoursOf(const std::vector<Colour>& pixels) {
  // Distinct colours with their counts, in the order of their values.
  std::map<Colour, double> counts;
  for (const Colour c : pixels) counts[c] += 1;
  std::vector<Colour> distinct;
  std::vector<Point> points;
  for (const auto& [c, n] : counts) {
    distinct.push_back(c);
    points.push_back({ToLab(c), n});
  }
  if (points.size() <= kStoredColours) {
    std::vector<size_t> order(points.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t x, size_t y) { return Darker(points[x].lab, points[y].lab); });
    std::vector<Colour> sorted;
    for (const size_t i : order) sorted.push_back(distinct[i]);
    return BlendSixteen(sorted);
  }

  std::vector<std::vector<size_t>> clusters = MedianCut(points);
  std::vector<Lab> centres;
  for (const auto& members : clusters) centres.push_back(Mean(points, members));
  // k-means: every colour to its nearest centre, every centre to the mean of its colours,
  // until nothing moves. A centre that loses all its colours stays where it was.
  std::vector<size_t> owner(points.size(), 0);
  for (int round = 0; round < 50; ++round) {
    bool moved = round == 0;
    for (size_t i = 0; i < points.size(); ++i) {
      size_t best = 0;
      double bestDistance = Distance(points[i].lab, centres[0]);
      for (size_t k = 1; k < centres.size(); ++k) {
        const double d = Distance(points[i].lab, centres[k]);
        if (d < bestDistance) {
          bestDistance = d;
          best = k;
        }
      }
      if (owner[i] != best) moved = true;
      owner[i] = best;
    }
    if (!moved) break;
    std::vector<std::vector<size_t>> members(centres.size());
    for (size_t i = 0; i < points.size(); ++i) members[owner[i]].push_back(i);
    for (size_t k = 0; k < centres.size(); ++k) {
      if (!members[k].empty()) centres[k] = Mean(points, members[k]);
    }
  }
  std::stable_sort(centres.begin(), centres.end(), Darker);
  std::array<Colour, kStoredColours> out{};
  for (size_t k = 0; k < kStoredColours; ++k) out[k] = FromLab(centres[std::min(k, centres.size() - 1)]);
  return out;
}

PictureColours PaletteFromPicture(const std::string& path) {
  PictureColours result;
  const PictureSample sample = SamplePicture(path);
  if (!sample.ok) {
    result.error = sample.error;
    result.errorCode = sample.errorCode;
    return result;
  }
  std::string base = path.substr(path.rfind('/') + 1);
  if (const size_t dot = base.rfind('.'); dot != std::string::npos && dot > 0) base.resize(dot);
  result.name = base;
  result.colours = SixteenColoursOf(sample.colours);
  result.ok = true;
  return result;
}

}  // namespace tess
