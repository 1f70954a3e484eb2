// Writes the windows' places for the end-to-end harness, as JSON: where the
// main window opens and each control's rectangle (left, top, width, height)
// by name, in drawing order, and the same of the instruction window under
// "instruction", from the tables the windows themselves are built from.
//   write_geometry FILE
#include <fstream>
#include <iostream>

#include "head/head_geometry.h"
#include "instr/instruction_geometry.h"

namespace {

void writeRect(std::ostream& out, const forms::Rect& rect) {
  out << '[' << rect.left << ", " << rect.top << ", " << rect.width << ", " << rect.height << ']';
}

template <size_t N>
void writePlaces(std::ostream& out, const forms::Place (&places)[N]) {
  out << '{';
  const char* separator = "";
  for (const forms::Place& place : places) {
    out << separator << "\n  \"" << place.name << "\": ";
    writeRect(out, place.rect);
    separator = ",";
  }
  out << '}';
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
  out << ",\n \"controls\": ";
  writePlaces(out, head_geometry::kInDrawingOrder);
  out << ",\n \"instruction\": {\"window\": ";
  writeRect(out, instruction_geometry::kWindow);
  out << ",\n \"controls\": ";
  writePlaces(out, instruction_geometry::kInDrawingOrder);
  out << "}}\n";
  out.close();
  if (!out) {
    std::cerr << "write_geometry: cannot write " << argv[1] << '\n';
    return 1;
  }
  return 0;
}
