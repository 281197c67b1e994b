#include "ui/snapshot.h"

#include <algorithm>
#include <chrono>

#include "platform/controls.h"
#include "render/colour.h"
#include "render/geometry.h"
#include "render/scheduler.h"

namespace tess {

namespace {

// The finer sketch costs a 64th of the picture: it is painted only where the picture
// takes so long that waiting for it with the coarse one alone would be a wait.
constexpr double kSketchWorthMs = 1000;
constexpr int kCoarseStep = 32, kFineStep = 8;

// The sweep's values on a grid of every `step`-th point, each filling its square.
bool Sketch(const FrameRequest& frame, int step, platform::Image& out) {
  const std::vector<double> values = SampleValues(frame, step);
  if (frame.cancel && frame.cancel->load()) return false;
  // The grid as the sweep has it: its rows may reach one beyond the picture.
  SurfaceGeometry g;
  ComputeSizes(static_cast<double>(frame.width) * kTwipsPerPixel,
               static_cast<double>(frame.height) * kTwipsPerPixel, g);
  const size_t sampledRows = static_cast<size_t>((SweepCount(g.YmaxS) + step - 1) / step);
  const size_t sampledColumns = sampledRows == 0 ? 0 : values.size() / sampledRows;
  if (sampledRows == 0 || sampledColumns == 0) return false;
  const auto& pal = frame.palettes->Pal[frame.InxSpectr];
  out.width = frame.width;
  out.height = frame.height;
  out.pixels.assign(static_cast<size_t>(frame.width) * frame.height, 0);
  for (int y = 0; y < frame.height; ++y) {
    const size_t j = std::min<size_t>(static_cast<size_t>(y / step), sampledRows - 1);
    for (int x = 0; x < frame.width; ++x) {
      const size_t c = std::min<size_t>(static_cast<size_t>(x / step), sampledColumns - 1);
      const double ZZ = values[c * sampledRows + j];
      out.pixels[static_cast<size_t>(y) * frame.width + x] =
          platform::Picture::ToDisplay(pal[PointSlot(ZZ, frame.InxRange)]);
    }
  }
  return true;
}

}  // namespace

FrameRequest Snapshot::Frame(int width, int height, const std::atomic<bool>* cancel) const {
  FrameRequest f;
  f.library = library;
  f.patterns = &patterns;
  f.palettes = &palettes;
  f.InxFn = InxFn;
  f.InxSpectr = InxSpectr;
  f.InxRange = InxRange;
  f.width = width;
  f.height = height;
  f.threads = ThreadCount();
  f.T2 = T2;
  if (program) f.userFormula = program->Ref();
  f.cancel = cancel;
  return f;
}

platform::Image ImageOf(const std::vector<uint8_t>& rgb, int width, int height) {
  platform::Image out;
  out.width = width;
  out.height = height;
  out.pixels.resize(static_cast<size_t>(width) * height);
  for (size_t k = 0; k < out.pixels.size(); ++k) {
    out.pixels[k] = platform::Picture::ToDisplay(RGB(rgb[3 * k], rgb[3 * k + 1], rgb[3 * k + 2]));
  }
  return out;
}

bool PaintSketch(const Snapshot& snapshot, int width, int height, int step,
                 const std::atomic<bool>& cancelled, platform::Image& out) {
  if (width < 1 || height < 1 || step < 1) return false;
  return Sketch(snapshot.Frame(width, height, &cancelled), step, out);
}

bool PaintCoarseToFine(const Snapshot& snapshot, int width, int height,
                       const std::atomic<bool>& cancelled,
                       const std::function<void(const platform::Image&)>& sketch,
                       platform::Image& out) {
  if (width < 1 || height < 1) return false;
  const FrameRequest frame = snapshot.Frame(width, height, &cancelled);
  const double points = static_cast<double>(width) * height;
  if (sketch && width > kCoarseStep && height > kCoarseStep) {
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    platform::Image rough;
    if (!Sketch(frame, kCoarseStep, rough)) return false;
    sketch(rough);
    // How long the whole picture would take, from the cost of the coarse grid's points.
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    const double coarsePoints =
        static_cast<double>(rough.width / kCoarseStep + 1) * (rough.height / kCoarseStep + 1);
    if (ms * points / coarsePoints > kSketchWorthMs) {
      if (!Sketch(frame, kFineStep, rough)) return false;
      sketch(rough);
    }
  }
  std::vector<uint8_t> rgb;
  RenderFrame(frame, rgb);
  if (cancelled || rgb.size() != static_cast<size_t>(width) * height * 3) return false;
  out = ImageOf(rgb, width, height);
  return true;
}

}  // namespace tess
