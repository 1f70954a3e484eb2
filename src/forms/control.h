// A control of a form: a named rectangle with mouse handlers, drawn by the
// platform adapter according to its kind. Controls belong to their form and
// live exactly as long as it does.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "forms/accessible.h"
#include "forms/geometry.h"

namespace forms {

class Form;

class Control {
 public:
  enum class Kind { Zone, Label, Picture, Shape, ListBox };

  using MouseHandler = std::function<void(MouseButton button, int x, int y)>;
  using MoveHandler = std::function<void(int x, int y)>;
  using Handler = std::function<void()>;

  Control(Form& owner, Kind kind, std::string name, Rect bounds);
  virtual ~Control() = default;
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  Kind kind() const { return kind_; }
  const std::string& name() const { return name_; }
  Form& owner() const { return owner_; }

  const Rect& bounds() const { return bounds_; }
  int left() const { return bounds_.left; }
  int top() const { return bounds_.top; }
  int width() const { return bounds_.width; }
  int height() const { return bounds_.height; }
  void setLeft(int left);

  bool visible() const { return visible_; }
  void setVisible(bool visible);

  Cursor cursor = Cursor::Hand;
  std::string hint;       // tooltip text; empty for none
  Accessible accessible;  // what an assistive technology is told of it

  // Mouse handlers get X and Y relative to the control's current left and top.
  MouseHandler OnMouseDown;
  MoveHandler OnMouseMove;
  MouseHandler OnMouseUp;
  Handler OnClick;
  Handler OnDblClick;

 protected:
  void changed();  // asks the form's window to repaint this control

 private:
  Form& owner_;
  Kind kind_;
  std::string name_;
  Rect bounds_;
  bool visible_ = true;
};

// A transparent label with no text: a hot zone over a painted word.
class Zone : public Control {
 public:
  Zone(Form& owner, std::string name, Rect bounds) : Control(owner, Kind::Zone, name, bounds) {}
};

struct Font {
  std::string family = "Liberation Sans";
  int pixelHeight = 11;  // character height in pixels
  bool bold = false;
};

// Colours are 0xRRGGBB.
inline constexpr uint32_t kNavy = 0x000080;
inline constexpr uint32_t kBlack = 0x000000;
inline constexpr uint32_t kWhite = 0xFFFFFF;
inline constexpr uint32_t kTeal = 0x008080;
inline constexpr uint32_t kMoneyGreen = 0xC0DCC0;

// A label without a background: one line at the top of its box, centred, cut
// off at both sides when wider than the box. Its text is bytes shown as UTF-8.
class Label : public Control {
 public:
  Label(Form& owner, std::string name, Rect bounds, std::string text, Font textFont,
        uint32_t textColor)
      : Control(owner, Kind::Label, name, bounds),
        font(std::move(textFont)),
        color(textColor),
        text_(std::move(text)) {}

  const std::string& text() const { return text_; }
  void setText(std::string text);

  Font font;
  uint32_t color;

 private:
  std::string text_;
};

// A picture drawn unscaled at the control's top left; `image` names a
// picture of the program's resources.
class Picture : public Control {
 public:
  Picture(Form& owner, std::string name, Rect bounds, std::string imageName)
      : Control(owner, Kind::Picture, name, bounds), image(std::move(imageName)) {
    cursor = Cursor::Default;
  }
  const std::string image;
};

// A rectangle with a one-pixel outline and a solid fill.
class Shape : public Control {
 public:
  Shape(Form& owner, std::string name, Rect bounds) : Control(owner, Kind::Shape, name, bounds) {
    cursor = Cursor::Default;
  }
  uint32_t pen = kBlack;
  uint32_t brush = kWhite;
};

}  // namespace forms
