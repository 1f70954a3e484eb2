// Where the instruction window and its controls lie, in window pixels, as the
// window's definition gives them: the one table that the window, the skin
// generator (which paints the Close and Help words inside their zones) and the
// end-to-end tests (through the file the build writes from it) read.
#pragma once

#include "forms/geometry.h"

namespace instruction_geometry {

using forms::Place;

// Where the window shows, on the screen.
inline constexpr forms::Rect kWindow{213, 97, 571, 287};

// The controls, in drawing order.
inline constexpr Place Shape1{"Shape1", {0, 0, 571, 287}};
inline constexpr Place Image1{"Image1", {2, 2, 567, 284}};
inline constexpr Place helpbut{"helpbut", {520, 265, 45, 17}};
inline constexpr Place closebut{"closebut", {452, 264, 55, 17}};

inline constexpr Place kInDrawingOrder[] = {Shape1, Image1, helpbut, closebut};

}  // namespace instruction_geometry
