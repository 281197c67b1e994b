#include "platform/controls.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace tess::platform {

void Control::Remove(Control& child) {
  children_.erase(std::remove(children_.begin(), children_.end(), &child), children_.end());
  owned_.erase(std::remove_if(owned_.begin(), owned_.end(),
                              [&](const std::unique_ptr<Control>& c) { return c.get() == &child; }),
               owned_.end());
  Notify();
}

void Control::Move(double left, double top, double width, double height) {
  if (left == left_ && top == top_ && width == width_ && height == height_) return;
  const bool resized = width != width_ || height != height_;
  left_ = left;
  top_ = top;
  width_ = width;
  height_ = height;
  if (resized) Resized();
  Notify();
}

void Control::SetVisible(bool v) {
  if (v == visible_) return;
  visible_ = v;
  Notify();
}

bool Control::Showing() const {
  for (const Control* c = this; c; c = c->parent_) {
    if (!c->visible_) return false;
  }
  return true;
}

// A setter that tells the view only about a real change.
#define TESS_SETTER(Class, Name, field, Type) \
  void Class::Set##Name(Type v) {             \
    if (field == v) return;                   \
    field = v;                                \
    Notify();                                 \
  }
void Control::SetBackground(Colour v) {
  if (background_ == v) return;
  background_ = v;
  BackgroundChanged();
  Notify();
}
TESS_SETTER(Control, Foreground, foreground_, Colour)
TESS_SETTER(Control, Caption, caption_, const std::string&)
TESS_SETTER(Control, Border, border_, Border)
TESS_SETTER(Control, Align, align_, Align)
TESS_SETTER(Control, Pointer, pointer_, Pointer)
TESS_SETTER(Control, Picture, picture_, const std::string&)
TESS_SETTER(Control, AccessibleName, accessibleName_, const std::string&)
TESS_SETTER(Control, TabStop, tabStop_, bool)
TESS_SETTER(Label, AutoSize, autoSize_, bool)
TESS_SETTER(Label, WordWrap, wordWrap_, bool)
TESS_SETTER(Toggle, PictureUp, pictureUp_, const std::string&)
TESS_SETTER(Toggle, PictureDown, pictureDown_, const std::string&)
TESS_SETTER(Line, PenWidth, penWidth_, int)
TESS_SETTER(FrameWindow, ClientWidth, clientWidth_, double)
TESS_SETTER(FrameWindow, ClientHeight, clientHeight_, double)
#undef TESS_SETTER

void Control::SetFont(const Font& f) {
  font_ = f;
  Notify();
}

void Control::SetBold(bool bold) {
  if (font_.bold == bold) return;
  font_.bold = bold;
  Notify();
}

void Toggle::SetDown(bool v) {
  if (v == down_) return;
  if (v && group_) {
    if (Toggle* other = group_->Down(); other && other != this) other->SetDown(false);
  }
  down_ = v;
  Notify();
  if (onChange) onChange(v);
}

Toggle* ToggleGroup::Down() const {
  for (Toggle* t : members_) {
    if (t->down()) return t;
  }
  return nullptr;
}

void ListItems::push_back(const std::string& text) {
  auto found = numbers_.find(text);
  if (found == numbers_.end()) {
    texts_.push_back(text);
    found = numbers_.emplace(texts_.back(), static_cast<uint32_t>(texts_.size() - 1)).first;
  }
  entries_.push_back(found->second);
}

void ListItems::clear() {
  numbers_.clear();
  texts_.clear();
  entries_.clear();
  entries_.shrink_to_fit();
}

void List::AddItem(const std::string& text) {
  items_.push_back(text);
  Notify();
}

void List::Clear() {
  items_.clear();
  ++clearings_;
  selected_ = -1;
  text_.clear();
  Notify();
}

bool List::Select(int index) {
  if (index < 0 || index >= static_cast<int>(items_.size())) return false;
  if (index == selected_) return true;
  selected_ = index;
  text_ = items_[index];
  Notify();
  if (onSelect) onSelect(index);
  return true;
}

void List::SetText(const std::string& t) {
  if (t == text_) return;
  text_ = t;
  Notify();
}

void Line::SetEnds(double x1, double y1, double x2, double y2) {
  if (x1 == x1_ && y1 == y1_ && x2 == x2_ && y2 == y2_) return;
  x1_ = x1;
  y1_ = y1;
  x2_ = x2;
  y2_ = y2;
  Notify();
}

namespace {

// Pixels for a length in twips; anything odd (negative, not a number, beyond any screen)
// gives an empty or bounded image rather than an undefined conversion.
int PixelsOf(double twips) {
  const double px = std::nearbyint(twips / 15);
  return px > 0 && px < 100000 ? static_cast<int>(px) : (px >= 100000 ? 100000 : 0);
}

}  // namespace

void Picture::SetDevicePixels(bool v) {
  if (v == devicePixels_) return;
  devicePixels_ = v;
  Resized();
  Clear();  // what was painted at the other density is no picture at this one
  Notify();
}

void Picture::SetScreenRatio(double ratio) {
  // Anything odd is taken as a screen without scaling.
  if (!(ratio >= 1 && ratio <= 8)) ratio = 1;
  if (ratio == screenRatio_) return;
  screenRatio_ = ratio;
  if (!devicePixels_) return;
  Resized();
  Clear();
  Notify();
}

void Picture::Resized() {
  const int w = PixelsOf(drawingWidth());
  const int h = PixelsOf(drawingHeight());
  if (w == pixelWidth_ && h == pixelHeight_) return;
  // What was painted stays where it was; new parts show the background.
  std::vector<uint32_t> next(static_cast<size_t>(w) * h, ToDisplay(background()));
  const int keepWidth = std::min(w, pixelWidth_);
  for (int y = 0; y < std::min(h, pixelHeight_) && keepWidth > 0; ++y) {
    std::copy_n(pixels_.data() + Index(0, y), keepWidth, next.data() + static_cast<size_t>(y) * w);
  }
  pixels_ = std::move(next);
  pixelWidth_ = w;
  pixelHeight_ = h;
  changedColumns_.assign(static_cast<size_t>(w), 1);
  for (ColumnWriter* c = writers_; c; c = c->next_) c->Seek();
}

Picture::ColumnWriter::ColumnWriter(Picture& picture, int x)
    : picture_(&picture), next_(picture.writers_), x_(x) {
  picture.writers_ = this;
  Seek();
}

Picture::ColumnWriter::~ColumnWriter() {
  ColumnWriter** at = &picture_->writers_;
  while (*at != this) at = &(*at)->next_;
  *at = next_;
}

void Picture::ColumnWriter::Seek() {
  const Picture& p = *picture_;
  px_ = x_ >= 0 && x_ / kTwips < p.pixelWidth_ ? x_ / kTwips : -1;
  if (px_ < 0) {
    limit_ = 0;
    return;
  }
  first_ = picture_->pixels_.data() + px_;
  step_ = static_cast<size_t>(p.pixelWidth_);
  limit_ = static_cast<unsigned>(p.pixelHeight_) * kTwips;
  picture_->changedColumns_[px_] = 1;
}

Picture::Dirty Picture::TakeDirty() {
  Dirty d{1, 0, 0, pixelHeight_ - 1};
  for (int x = 0; x < pixelWidth_; ++x) {
    if (!changedColumns_[x]) continue;
    if (d.x2 < d.x1) d.x1 = x;
    d.x2 = x;
    changedColumns_[x] = 0;
  }
  if (d.x2 < d.x1) d = {1, 1, 0, 0};
  // What a column writer sets from now on belongs to the next call.
  for (const ColumnWriter* c = writers_; c; c = c->next_) {
    if (c->px_ >= 0) changedColumns_[c->px_] = 1;
  }
  return d;
}

void Picture::Clear() {
  std::fill(pixels_.begin(), pixels_.end(), ToDisplay(background()));
  TouchAll();
  currentX_ = currentY_ = 0;
}

int64_t Picture::ReadPixel(double x, double y) const {
  // Compared as doubles first: a point far outside (or not a number) has no pixel, and
  // only a point inside the image is converted.
  if (!(x >= 0 && y >= 0)) return -1;
  const double fx = std::floor(std::floor(x) / kTwips), fy = std::floor(std::floor(y) / kTwips);
  if (!(fx < pixelWidth_ && fy < pixelHeight_)) return -1;
  return FromDisplay(PixelAt(static_cast<int>(fx), static_cast<int>(fy)));
}

namespace {

// Pixel coordinates this far outside the image are still walked pixel by pixel; a line
// reaching farther is first cut to the image, so that no conversion overflows and no
// line costs more than a few screens' worth of steps.
constexpr double kWalkMargin = 1 << 15;

// Cuts the segment (x0, y0)-(x1, y1) to the box [lo, hiX] x [lo, hiY] (Liang-Barsky);
// false when nothing of it lies inside.
bool ClipSegment(double& x0, double& y0, double& x1, double& y1, double lo, double hiX,
                 double hiY) {
  const double dx = x1 - x0, dy = y1 - y0;
  double t0 = 0, t1 = 1;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {x0 - lo, hiX - x0, y0 - lo, hiY - y0};
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0) {
      if (q[i] < 0) return false;
      continue;
    }
    const double t = q[i] / p[i];
    if (p[i] < 0) {
      t0 = std::max(t0, t);
    } else {
      t1 = std::min(t1, t);
    }
    if (t0 > t1) return false;
  }
  const double ax = x0, ay = y0;
  x0 = ax + t0 * dx;
  y0 = ay + t0 * dy;
  x1 = ax + t1 * dx;
  y1 = ay + t1 * dy;
  return true;
}

}  // namespace

void Picture::LineTo(double x, double y, Colour c) {
  double fx0 = std::floor(currentX_ / kTwips), fy0 = std::floor(currentY_ / kTwips);
  double fx1 = std::floor(x / kTwips), fy1 = std::floor(y / kTwips);
  currentX_ = x;
  currentY_ = y;
  // A point that is not a number, or infinitely far, lies outside every image.
  if (!std::isfinite(fx0) || !std::isfinite(fy0) || !std::isfinite(fx1) || !std::isfinite(fy1)) {
    return;
  }
  const auto near = [&](double px, double py) {
    return px >= -kWalkMargin && py >= -kWalkMargin && px <= pixelWidth_ + kWalkMargin &&
           py <= pixelHeight_ + kWalkMargin;
  };
  if (!near(fx0, fy0) || !near(fx1, fy1)) {
    // Cut to one pixel beyond each edge: a cut end then lies outside the image, where it
    // paints nothing, and the part inside keeps its course.
    if (!ClipSegment(fx0, fy0, fx1, fy1, -1, pixelWidth_, pixelHeight_)) return;
    // Ends at a distance beyond the double's precision are only roughly where the line
    // crosses the box; they are kept on it all the same.
    if (!std::isfinite(fx0) || !std::isfinite(fy0) || !std::isfinite(fx1) || !std::isfinite(fy1)) {
      return;
    }
    const auto onBox = [](double v, double hi) { return std::floor(std::clamp(v, -1.0, hi)); };
    fx0 = onBox(fx0, pixelWidth_);
    fy0 = onBox(fy0, pixelHeight_);
    fx1 = onBox(fx1, pixelWidth_);
    fy1 = onBox(fy1, pixelHeight_);
  }
  // Bresenham between the pixels of the two points; the end point itself is left out,
  // so that joined segments do not paint their joints twice.
  int x0 = static_cast<int>(fx0), y0 = static_cast<int>(fy0);
  const int x1 = static_cast<int>(fx1), y1 = static_cast<int>(fy1);
  const int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
  const int dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
  const uint32_t p = ToDisplay(c);
  int err = dx + dy;
  while (x0 != x1 || y0 != y1) {
    if (x0 >= 0 && y0 >= 0 && x0 < pixelWidth_ && y0 < pixelHeight_) {
      pixels_[Index(x0, y0)] = p;
      changedColumns_[x0] = 1;
    }
    const int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x0 += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y0 += sy;
    }
  }
}

void MenuItem::SetCaption(const std::string& c) {
  if (c == caption_) return;
  caption_ = c;
  if (view_) view_->Changed();
}

void MenuItem::SetChecked(bool v) {
  if (v == checked_) return;
  checked_ = v;
  if (view_) view_->Changed();
}

}  // namespace tess::platform
