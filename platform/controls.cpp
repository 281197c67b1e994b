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

#define TESS_SETTER(Name, field, Type) \
  void Control::Set##Name(Type v) {    \
    if (field == v) return;            \
    field = v;                         \
    Notify();                          \
  }
void Control::SetBackground(Colour v) {
  if (background_ == v) return;
  background_ = v;
  BackgroundChanged();
  Notify();
}
TESS_SETTER(Foreground, foreground_, Colour)
TESS_SETTER(Caption, caption_, const std::string&)
TESS_SETTER(Border, border_, Border)
TESS_SETTER(Align, align_, Align)
TESS_SETTER(Pointer, pointer_, Pointer)
TESS_SETTER(Picture, picture_, const std::string&)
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

void List::AddItem(const std::string& text) {
  items_.push_back(text);
  Notify();
}

void List::Clear() {
  items_.clear();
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

void Picture::Resized() {
  const int w = PixelsOf(width());
  const int h = PixelsOf(height());
  if (w == pixelWidth_ && h == pixelHeight_) return;
  // What was painted stays where it was; new parts show the background.
  std::vector<uint32_t> next(static_cast<size_t>(w) * h, ToDisplay(background()));
  const int keepHeight = std::min(h, pixelHeight_);
  for (int x = 0; x < std::min(w, pixelWidth_) && keepHeight > 0; ++x) {
    std::copy_n(pixels_.data() + static_cast<size_t>(x) * pixelHeight_, keepHeight,
                next.data() + static_cast<size_t>(x) * h);
  }
  pixels_ = std::move(next);
  pixelWidth_ = w;
  pixelHeight_ = h;
  changedColumns_.assign(static_cast<size_t>(w), 1);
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
  return d;
}

void Picture::CopyRows(int x1, int y1, int x2, int y2, uint32_t* image, size_t stride) const {
  x1 = std::max(x1, 0);
  y1 = std::max(y1, 0);
  x2 = std::min(x2, pixelWidth_ - 1);
  y2 = std::min(y2, pixelHeight_ - 1);
  // In tiles, so that both the columns read and the rows written stay in the cache.
  constexpr int kTile = 32;
  for (int tx = x1; tx <= x2; tx += kTile) {
    for (int ty = y1; ty <= y2; ty += kTile) {
      const int xEnd = std::min(x2, tx + kTile - 1), yEnd = std::min(y2, ty + kTile - 1);
      for (int x = tx; x <= xEnd; ++x) {
        const uint32_t* column = pixels_.data() + static_cast<size_t>(x) * pixelHeight_;
        for (int y = ty; y <= yEnd; ++y) image[static_cast<size_t>(y) * stride + x] = column[y];
      }
    }
  }
}

void Picture::Clear() {
  std::fill(pixels_.begin(), pixels_.end(), ToDisplay(background()));
  TouchAll();
  currentX_ = currentY_ = 0;
}

int64_t Picture::ReadPixel(double x, double y) const {
  const int px = static_cast<int>(x) / kTwips, py = static_cast<int>(y) / kTwips;
  if (x < 0 || y < 0 || px >= pixelWidth_ || py >= pixelHeight_) return -1;
  return FromDisplay(PixelAt(px, py));
}

void Picture::LineTo(double x, double y, Colour c) {
  // Bresenham between the pixels of the two points; the end point itself is left out,
  // so that joined segments do not paint their joints twice.
  int x0 = static_cast<int>(std::floor(currentX_ / kTwips));
  int y0 = static_cast<int>(std::floor(currentY_ / kTwips));
  const int x1 = static_cast<int>(std::floor(x / kTwips));
  const int y1 = static_cast<int>(std::floor(y / kTwips));
  currentX_ = x;
  currentY_ = y;
  const int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
  const int dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
  const uint32_t p = ToDisplay(c);
  int err = dx + dy;
  while (x0 != x1 || y0 != y1) {
    if (x0 >= 0 && y0 >= 0 && x0 < pixelWidth_ && y0 < pixelHeight_) {
      pixels_[static_cast<size_t>(x0) * pixelHeight_ + y0] = p;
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
