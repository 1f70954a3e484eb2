// The entries a read left out, each with its reason, as lines for standard
// error. A hostile file may refuse a million entries: the first few are
// named, the rest counted.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

class Refusals {
 public:
  static constexpr size_t kNamed = 20;

  void add(std::string_view entry, std::string_view why);
  void addLine(std::string line);  // a line another read made
  bool empty() const { return named_.empty(); }
  // One line for each named entry, then one that counts the rest.
  std::vector<std::string> lines() const;

 private:
  std::vector<std::string> named_;
  size_t unnamed_ = 0;
};
