// Writes the main window's places for the end-to-end harness, as JSON: where
// the window opens and each control's rectangle (left, top, width, height) by
// name, in drawing order, from the table the window itself is built from.
//   write_geometry FILE
#include <fstream>
#include <iostream>

#include "head/head_geometry.h"

namespace {

void writeRect(std::ostream& out, const forms::Rect& rect) {
  out << '[' << rect.left << ", " << rect.top << ", " << rect.width << ", " << rect.height << ']';
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: write_geometry FILE\n";
    return 2;
  }
  std::ofstream out(argv[1]);
  out << "{\"window\": ";
  writeRect(out, head_geometry::kWindow);
  out << ",\n \"controls\": {";
  const char* separator = "";
  for (const head_geometry::Place& place : head_geometry::kInDrawingOrder) {
    out << separator << "\n  \"" << place.name << "\": ";
    writeRect(out, place.rect);
    separator = ",";
  }
  out << "}}\n";
  out.close();
  if (!out) {
    std::cerr << "write_geometry: cannot write " << argv[1] << '\n';
    return 1;
  }
  return 0;
}
