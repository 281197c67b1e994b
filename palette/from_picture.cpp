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

double Axis(const Lab& c, int axis) {
  return axis == 0 ? c.L : axis == 1 ? c.a : c.b;
}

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

// The boxes of a cut by variance: the box whose colours lie furthest from their mean
// (weighted by their pixels) is split across its widest axis at the mean, until there
// are `count` boxes or no box holds two distinct colours.
std::vector<std::vector<size_t>> CutBoxes(const std::vector<Point>& points, size_t count) {
  std::vector<std::vector<size_t>> boxes(1);
  for (size_t i = 0; i < points.size(); ++i) boxes[0].push_back(i);
  struct Spread {
    double total = 0, mean[3] = {}, squares[3] = {};
  };
  const auto spreadOf = [&](const std::vector<size_t>& box) {
    Spread s;
    double weight = 0;
    for (const size_t i : box) {
      weight += points[i].weight;
      for (int axis = 0; axis < 3; ++axis)
        s.mean[axis] += Axis(points[i].lab, axis) * points[i].weight;
    }
    for (double& m : s.mean) m /= weight;
    for (const size_t i : box) {
      for (int axis = 0; axis < 3; ++axis) {
        const double d = Axis(points[i].lab, axis) - s.mean[axis];
        s.squares[axis] += d * d * points[i].weight;
      }
    }
    s.total = s.squares[0] + s.squares[1] + s.squares[2];
    return s;
  };
  std::vector<Spread> spreads = {spreadOf(boxes[0])};
  while (boxes.size() < count) {
    size_t best = 0;
    for (size_t k = 1; k < boxes.size(); ++k) {
      if (spreads[k].total > spreads[best].total) best = k;
    }
    if (!(spreads[best].total > 0)) break;  // every box holds one colour
    const Spread& s = spreads[best];
    const int axis = s.squares[0] >= s.squares[1] && s.squares[0] >= s.squares[2] ? 0
                     : s.squares[1] >= s.squares[2]                               ? 1
                                                                                  : 2;
    std::vector<size_t> lower, upper;
    for (const size_t i : boxes[best]) {
      (Axis(points[i].lab, axis) <= s.mean[axis] ? lower : upper).push_back(i);
    }
    if (lower.empty() || upper.empty()) break;  // only rounding could do this
    boxes[best] = std::move(lower);
    boxes.push_back(std::move(upper));
    spreads[best] = spreadOf(boxes[best]);
    spreads.push_back(spreadOf(boxes.back()));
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

  // A cut into many boxes splits every group of like colours into a few, and never lets a
  // box reach across two groups far apart; merging the two boxes whose merging adds least
  // to the spread (Ward's rule), again and again, puts the groups back together. That
  // start leaves k-means no bad corner to settle in.
  struct Cluster {
    Lab centre;
    double weight;
  };
  std::vector<Cluster> merged;
  for (const auto& box : CutBoxes(points, 4 * kStoredColours)) {
    double weight = 0;
    for (const size_t i : box) weight += points[i].weight;
    merged.push_back({Mean(points, box), weight});
  }
  while (merged.size() > kStoredColours) {
    size_t a = 0, b = 1;
    double least = -1;
    for (size_t i = 0; i < merged.size(); ++i) {
      for (size_t j = i + 1; j < merged.size(); ++j) {
        const double cost = merged[i].weight * merged[j].weight /
                            (merged[i].weight + merged[j].weight) *
                            Distance(merged[i].centre, merged[j].centre);
        if (least < 0 || cost < least) {
          least = cost;
          a = i;
          b = j;
        }
      }
    }
    const double w = merged[a].weight + merged[b].weight;
    merged[a].centre = Mix(merged[a].centre, merged[b].centre, merged[b].weight / w);
    merged[a].weight = w;
    merged.erase(merged.begin() + static_cast<ptrdiff_t>(b));
  }
  std::vector<Lab> centres;
  for (const Cluster& c : merged) centres.push_back(c.centre);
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
  for (size_t k = 0; k < kStoredColours; ++k)
    out[k] = FromLab(centres[std::min(k, centres.size() - 1)]);
  return out;
}

PictureColours PaletteFromPicture(const std::string& path) {
  PictureColours result;
  const PictureSample sample = SamplePicture(path);
  if (sample.problem) {
    result.problem = sample.problem;
    return result;
  }
  std::string base = path.substr(path.rfind('/') + 1);
  if (const size_t dot = base.rfind('.'); dot != std::string::npos && dot > 0) base.resize(dot);
  result.name = base;
  result.colours = SixteenColoursOf(sample.colours);
  return result;
}

}  // namespace tess
