// The controls of the window as plain objects: every property the program sets or reads,
// and the events it handles. The toolkit layer shows them and forwards the user's actions;
// the tests read them directly. Positions and sizes are twips inside the container.
#pragma once

#include <algorithm>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "model/tables.h"

namespace tess::platform {

enum class Pointer { Default, Hourglass };
enum class Border { None, Single };
enum class Align { Left, Center };
enum class MouseButton { Left = 1, Right = 2, Middle = 4 };
// Modifier keys held during a mouse event, as a bit set.
enum Modifier : int { kShift = 1, kCtrl = 2, kAlt = 4 };

struct Font {
  std::string family = "MS Sans Serif";
  double points = 8.25;
  bool bold = false;
};

class Control;

// The toolkit's side of a control: told when a property changed.
class ControlView {
 public:
  virtual ~ControlView() = default;
  virtual void Changed() = 0;
};

class Control {
 public:
  enum class Kind { Panel, Label, Button, Toggle, List, Line, Picture };

  Control(Kind kind, std::string name) : kind_(kind), name_(std::move(name)) {}
  virtual ~Control() = default;
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  Kind kind() const { return kind_; }
  const std::string& name() const { return name_; }
  Control* parent() const { return parent_; }
  const std::vector<Control*>& children() const { return children_; }

  // Makes `child` a child of this control; the child lives as long as this one.
  template <typename T>
  T& Add(std::unique_ptr<T> child) {
    T& ref = *child;
    child->parent_ = this;
    children_.push_back(child.get());
    owned_.push_back(std::move(child));
    Notify();
    return ref;
  }
  // Discards a child made at run time (the level lines of the graph).
  void Remove(Control& child);

  double left() const { return left_; }
  double top() const { return top_; }
  double width() const { return width_; }
  double height() const { return height_; }
  void Move(double left, double top, double width, double height);
  void SetLeft(double v) { Move(v, top_, width_, height_); }
  void SetTop(double v) { Move(left_, v, width_, height_); }
  void SetWidth(double v) { Move(left_, top_, v, height_); }
  void SetHeight(double v) { Move(left_, top_, width_, v); }

  bool visible() const { return visible_; }
  void SetVisible(bool v);
  // Shown on the screen: visible itself and every container up to the window.
  bool Showing() const;

  Colour background() const { return background_; }
  void SetBackground(Colour c);
  Colour foreground() const { return foreground_; }
  void SetForeground(Colour c);
  const std::string& caption() const { return caption_; }
  void SetCaption(const std::string& text);
  const Font& font() const { return font_; }
  void SetFont(const Font& f);
  void SetBold(bool bold);
  Border border() const { return border_; }
  void SetBorder(Border b);
  Align align() const { return align_; }
  void SetAlign(Align a);
  Pointer pointer() const { return pointer_; }
  void SetPointer(Pointer p);
  // A picture drawn on the control's face, by name (toolbar buttons); empty for none.
  const std::string& picture() const { return picture_; }
  void SetPicture(const std::string& p);
  // What a screen reader calls the control; empty: its caption. Picture buttons have no
  // caption and get their hint text here.
  const std::string& accessibleName() const { return accessibleName_; }
  void SetAccessibleName(const std::string& text);
  // Reached with the Tab key and pressed with Space: buttons, toggles and lists are, other
  // controls only where the window says so (a picture that answers a click).
  bool tabStop() const { return tabStop_; }
  void SetTabStop(bool v);

  // Events from the user. Handlers are set by the window's logic.
  std::function<void(MouseButton, int modifiers, double x, double y)> onMouseDown;
  std::function<void(MouseButton, int modifiers, double x, double y)> onMouseMove;
  std::function<void()> onClick;
  std::function<void(int keyCode)> onKeyDown;

  void SetView(ControlView* v) { view_ = v; }
  ControlView* view() const { return view_; }

 protected:
  void Notify() {
    if (view_) view_->Changed();
  }
  virtual void Resized() {}
  virtual void BackgroundChanged() {}

 private:
  Kind kind_;
  std::string name_;
  Control* parent_ = nullptr;
  std::vector<Control*> children_;
  std::vector<std::unique_ptr<Control>> owned_;
  double left_ = 0, top_ = 0, width_ = 0, height_ = 0;
  bool visible_ = true;
  Colour background_ = RGB(192, 192, 192);
  Colour foreground_ = RGB(0, 0, 0);
  std::string caption_;
  Font font_;
  Border border_ = Border::None;
  Align align_ = Align::Left;
  Pointer pointer_ = Pointer::Default;
  std::string picture_;
  std::string accessibleName_;
  bool tabStop_ = kind_ == Kind::Button || kind_ == Kind::Toggle || kind_ == Kind::List;
  ControlView* view_ = nullptr;
};

class Panel : public Control {
 public:
  explicit Panel(std::string name) : Control(Kind::Panel, std::move(name)) {}
};

class Label : public Control {
 public:
  explicit Label(std::string name) : Control(Kind::Label, std::move(name)) {}
  // A self-sizing label takes the width of its text (the toolkit measures it).
  bool autoSize() const { return autoSize_; }
  void SetAutoSize(bool v);
  // The text wraps at blanks to the label's width.
  bool wordWrap() const { return wordWrap_; }
  void SetWordWrap(bool v);

 private:
  bool autoSize_ = false;
  bool wordWrap_ = false;
};

class Button : public Control {
 public:
  explicit Button(std::string name) : Control(Kind::Button, std::move(name)) {}
};

class ToggleGroup;

// A button that stays down until clicked again or released by its group. Every change
// of state is reported through onChange, also a change made by the program.
class Toggle : public Control {
 public:
  explicit Toggle(std::string name) : Control(Kind::Toggle, std::move(name)) {}
  bool down() const { return down_; }
  // Sets the state; nothing happens when it already has it. Putting a grouped button down
  // first releases the group's other button (whose onChange runs first).
  void SetDown(bool v);
  // A click by the user: a button that is up goes down, one that is down goes up.
  void Click() { SetDown(!down_); }
  std::function<void(bool down)> onChange;
  // The faces for the two states, by picture name.
  const std::string& pictureUp() const { return pictureUp_; }
  void SetPictureUp(const std::string& p);
  const std::string& pictureDown() const { return pictureDown_; }
  void SetPictureDown(const std::string& p);

 private:
  friend class ToggleGroup;
  std::string pictureUp_, pictureDown_;
  bool down_ = false;
  ToggleGroup* group_ = nullptr;
};

// At most one button of a group is down.
class ToggleGroup {
 public:
  void Add(Toggle& t) {
    t.group_ = this;
    members_.push_back(&t);
  }
  Toggle* Down() const;
  const std::vector<Toggle*>& members() const { return members_; }

 private:
  std::vector<Toggle*> members_;
};

// The entries of a list, in order. The listing of painted cells gains a line for every
// cell for as long as the program runs, and its lines are the same few texts again and
// again: each text is kept once, and an entry is the number of its text.
class ListItems {
 public:
  size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  const std::string& operator[](size_t i) const { return texts_[entries_[i]]; }
  const std::string& back() const { return texts_[entries_.back()]; }
  // The texts kept, each once however often it is entered.
  size_t distinct() const { return texts_.size(); }
  void push_back(const std::string& text);
  void clear();

 private:
  std::deque<std::string> texts_;  // a deque: the keys below look into its strings
  std::unordered_map<std::string_view, uint32_t> numbers_;
  std::vector<uint32_t> entries_;
};

// A drop-down list, with or without a text field. Selecting an entry, by the user or by
// the program, runs onSelect, unless the entry is the one already selected.
class List : public Control {
 public:
  // A list's field is white, as the toolkit draws it.
  List(std::string name, bool hasTextField)
      : Control(Kind::List, std::move(name)), hasTextField_(hasTextField) {
    SetBackground(RGB(255, 255, 255));
  }
  bool hasTextField() const { return hasTextField_; }
  const ListItems& items() const { return items_; }
  // Counts the clearings: a view that finds it unchanged has only new entries to add.
  uint64_t clearings() const { return clearings_; }
  int selected() const { return selected_; }
  void AddItem(const std::string& text);
  void Clear();
  // Returns false (and changes nothing) for an index outside the list.
  bool Select(int index);
  const std::string& text() const { return text_; }
  void SetText(const std::string& t);
  std::function<void(int index)> onSelect;

 private:
  bool hasTextField_;
  ListItems items_;
  uint64_t clearings_ = 0;
  int selected_ = -1;
  std::string text_;
};

// A straight line drawn over its container, in twips of the container.
class Line : public Control {
 public:
  explicit Line(std::string name) : Control(Kind::Line, std::move(name)) {}
  double x1() const { return x1_; }
  double y1() const { return y1_; }
  double x2() const { return x2_; }
  double y2() const { return y2_; }
  void SetEnds(double x1, double y1, double x2, double y2);
  int penWidth() const { return penWidth_; }  // pixels
  void SetPenWidth(int v);

 private:
  double x1_ = 0, y1_ = 0, x2_ = 0, y2_ = 0;
  int penWidth_ = 1;
};

// A picture area: an image of its own, one colour per pixel (15 twips), kept while the
// window is covered. Drawing into it is a store into memory; the toolkit shows what
// changed at display rate.
class Picture : public Control {
 public:
  explicit Picture(std::string name) : Control(Kind::Picture, std::move(name)) {}

  int pixelWidth() const { return pixelWidth_; }
  int pixelHeight() const { return pixelHeight_; }
  // The image has one pixel per pixel of the layout (15 twips), or, with device pixels on,
  // one per pixel of the screen: the screen's ratio (told by the toolkit) to a pixel of
  // the layout. Drawing coordinates are always 15 to a pixel of the image, so with a
  // density d they are twips times d: the painting sees a picture d times as large.
  double density() const { return devicePixels_ ? screenRatio_ : 1.0; }
  bool devicePixels() const { return devicePixels_; }
  void SetDevicePixels(bool v);
  double screenRatio() const { return screenRatio_; }
  void SetScreenRatio(double ratio);
  // The size in drawing coordinates.
  double drawingWidth() const { return width() * density(); }
  double drawingHeight() const { return height() * density(); }
  // Clears the image to the background colour (also after a change of size).
  void Clear();
  // Sets the pixel under (x, y) twips; points outside the image are ignored.
  void SetPixel(int x, int y, Colour c) {
    if (x < 0 || y < 0) return;
    const int px = x / kTwips, py = y / kTwips;
    if (px >= pixelWidth_ || py >= pixelHeight_) return;
    SetPixelAt(px, py, c);
  }
  // The same by pixel position, which must lie inside the image.
  void SetPixelAt(int px, int py, Colour c) {
    pixels_[Index(px, py)] = ToDisplay(c);
    changedColumns_[px] = 1;
  }

  // Sets pixels down the column under x twips, one after another, with events processed
  // between two of them, as the column sweep does. While it exists the picture keeps it
  // current: a change of size points it at the column's new place, and handing the
  // changes to the screen marks its column again. So a pixel costs a compare and a store.
  class ColumnWriter {
   public:
    ColumnWriter(Picture& picture, int x);
    ~ColumnWriter();
    ColumnWriter(const ColumnWriter&) = delete;
    ColumnWriter& operator=(const ColumnWriter&) = delete;
    // As SetPixel(x, y, c): the pixel under (x, y) twips, if the image has one there.
    void Set(int y, Colour c) {
      if (static_cast<unsigned>(y) < limit_) {
        first_[static_cast<size_t>(static_cast<unsigned>(y) / kTwips) * step_] = ToDisplay(c);
      }
    }

   private:
    friend class Picture;
    void Seek();
    Picture* picture_;
    ColumnWriter* next_;  // the picture's other writers (a sweep started inside a sweep)
    int x_;
    int px_ = -1;                // the column; -1 outside the image
    uint32_t* first_ = nullptr;  // its top pixel
    size_t step_ = 0;            // from one row to the next
    unsigned limit_ = 0;         // twips: y below it lies in the image; 0 outside it
  };
  // The colour value of the pixel under (x, y); -1 outside the image.
  int64_t ReadPixel(double x, double y) const;
  // A straight line from the current point to (x, y) in colour c; (x, y) becomes the
  // current point.
  void LineTo(double x, double y, Colour c);
  void MoveTo(double x, double y) {
    currentX_ = x;
    currentY_ = y;
  }

  // The image: 0xFFRRGGBB per pixel, row after row, each from the left, as the toolkit
  // keeps its images: the screen shows these pixels themselves, not a copy.
  const std::vector<uint32_t>& pixels() const { return pixels_; }
  uint32_t PixelAt(int px, int py) const { return pixels_[Index(px, py)]; }
  // The pixel rectangle changed since the last call (empty when x2 < x1); resets it.
  // Changes are kept per column, whole columns from top to bottom: a pixel marks its
  // column, a column writer marks its column once.
  struct Dirty {
    int x1, y1, x2, y2;
  };
  Dirty TakeDirty();

  // Red comes from the lowest byte to the third: the bytes turned round.
  static uint32_t ToDisplay(Colour c) { return 0xFF000000u | (__builtin_bswap32(c) >> 8); }
  static Colour FromDisplay(uint32_t p) { return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF); }

 private:
  static constexpr int kTwips = 15;
  size_t Index(int px, int py) const { return static_cast<size_t>(py) * pixelWidth_ + px; }
  void TouchAll() { std::fill(changedColumns_.begin(), changedColumns_.end(), 1); }
  void Resized() override;
  // A new background colour clears the picture to it.
  void BackgroundChanged() override { Clear(); }

  int pixelWidth_ = 0, pixelHeight_ = 0;
  bool devicePixels_ = false;
  double screenRatio_ = 1.0;
  std::vector<uint32_t> pixels_;
  std::vector<uint8_t> changedColumns_;  // 1 for a column changed since TakeDirty
  ColumnWriter* writers_ = nullptr;
  double currentX_ = 0, currentY_ = 0;
};

class MenuItem {
 public:
  MenuItem(std::string name, std::string caption, std::string shortcut = {})
      : name_(std::move(name)), caption_(std::move(caption)), shortcut_(std::move(shortcut)) {}
  static std::unique_ptr<MenuItem> Separator(std::string name) {
    auto item = std::make_unique<MenuItem>(std::move(name), "");
    item->separator_ = true;
    return item;
  }
  const std::string& name() const { return name_; }
  const std::string& caption() const { return caption_; }
  void SetCaption(const std::string& c);
  bool separator() const { return separator_; }
  bool checked() const { return checked_; }
  void SetChecked(bool v);
  const std::string& shortcut() const { return shortcut_; }  // "F5", "F8", "F9", "F12"
  std::function<void()> onClick;

  void SetView(ControlView* v) { view_ = v; }

 private:
  std::string name_, caption_, shortcut_;
  bool separator_ = false;
  bool checked_ = false;
  ControlView* view_ = nullptr;
};

struct Menu {
  std::string name;
  std::string caption;
  std::vector<std::unique_ptr<MenuItem>> items;
  MenuItem& Add(std::unique_ptr<MenuItem> item) {
    items.push_back(std::move(item));
    return *items.back();
  }
};

// The program's one window: a caption, a menu bar and the panels docked in its client
// area (top to bottom in the order added, the bottom strip last).
class FrameWindow : public Control {
 public:
  explicit FrameWindow(std::string name) : Control(Kind::Panel, std::move(name)) {}
  std::vector<std::unique_ptr<Menu>> menus;
  Menu& AddMenu(std::string name, std::string caption) {
    menus.push_back(std::make_unique<Menu>(Menu{std::move(name), std::move(caption), {}}));
    return *menus.back();
  }
  // Asked when the window is about to close; false keeps it open.
  std::function<bool()> onCloseRequest;
  // Told after the client area changed size (twips).
  std::function<void()> onResize;
  // Where the keyboard focus goes when the control holding it is hidden or moved out of
  // sight; the window itself when this is null or cannot be seen either.
  Control* focusHome = nullptr;
  // The size of the client area, twips, as the toolkit last reported it.
  double clientWidth() const { return clientWidth_; }
  double clientHeight() const { return clientHeight_; }
  void SetClientWidth(double v);
  void SetClientHeight(double v);

 private:
  double clientWidth_ = 0, clientHeight_ = 0;
};

}  // namespace tess::platform
