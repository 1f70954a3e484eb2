#pragma once

#include <Qt>
#include <optional>

#include "forms/geometry.h"

namespace forms::qt {

// The three buttons the forms know; any other button means nothing to them.
inline std::optional<MouseButton> toButton(Qt::MouseButton button) {
  switch (button) {
    case Qt::LeftButton:
      return MouseButton::Left;
    case Qt::RightButton:
      return MouseButton::Right;
    case Qt::MiddleButton:
      return MouseButton::Middle;
    default:
      return std::nullopt;
  }
}

}  // namespace forms::qt
