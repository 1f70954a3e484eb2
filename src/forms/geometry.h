#pragma once

namespace forms {

// A rectangle in pixels: left, top, width, height.
struct Rect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;

  bool contains(int x, int y) const {
    return x >= left && y >= top && x < left + width && y < top + height;
  }
  bool operator==(const Rect&) const = default;
};

// A control's name and where it lies, as a window's table of places gives it.
struct Place {
  const char* name;
  Rect rect;
};

enum class MouseButton { Left, Right, Middle };

enum class Cursor { Default, Hand, SizeAll };

}  // namespace forms
