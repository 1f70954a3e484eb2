/*
 * Loads adapter modules by trying the folders from moduleFolders in order. The first folder that
 * holds the file decides the result: a load failure or a missing entry there throws
 * std::runtime_error. ModuleNotFound, carrying the file and the folders searched, is thrown only
 * when no folder holds the file. MissingModules gathers such misses from the loading threads under
 * one mutex and turns them into a single message, given once.
 */
#include "app/adapter_module.h"

#include <dlfcn.h>

#include <filesystem>
#include <stdexcept>

namespace app {

std::vector<std::string> moduleFolders(const std::string& executable) {
  const std::filesystem::path bin = std::filesystem::path(executable).parent_path();
  std::vector<std::string> folders = {
      bin.string(), (bin / ORVANE_MODULE_DIR_FROM_BIN).lexically_normal().string()};
  // The configured folder is added only when it differs from the one derived from the executable's
  // location.
  if (folders.back() != ORVANE_MODULE_DIR) folders.push_back(ORVANE_MODULE_DIR);
  return folders;
}

void* moduleEntry(const std::string& executable, const std::string& file, const char* entry) {
  std::string why = "Cannot load " + file + ":";
  const std::vector<std::string> folders = moduleFolders(executable);
  for (const std::string& folder : folders) {
    const std::string path = (std::filesystem::path(folder) / file).string();
    std::error_code error;
    // A folder whose check fails is treated as not holding the file.
    if (!std::filesystem::exists(path, error)) continue;
    // Never unloaded: GStreamer and libpulse keep threads and types for the run.
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    // A file that is found but does not load ends the search, and later folders are not tried.
    if (!module) throw std::runtime_error(why + " " + dlerror());
    if (void* found = dlsym(module, entry)) return found;
    throw std::runtime_error(why + " it has no " + entry);
  }
  for (const std::string& folder : folders) why += " not in " + folder + ";";
  // Turns the final ';' into a period, as in "Cannot load m.so: not in /a; not in /b.". The list
  // always has at least two folders, so there is always a ';' to replace.
  why.back() = '.';
  throw ModuleNotFound(why, file, folders);
}

void MissingModules::note(const ModuleNotFound& missing, const std::string& task) {
  std::lock_guard lock(mutex_);
  files_.push_back(missing.file);
  tasks_.push_back(task);
  // Only the folder list of the most recent miss is kept.
  folders_ = missing.folders;
}

namespace {

std::string joined(const std::vector<std::string>& parts, const std::string& between) {
  std::string text;
  for (const std::string& part : parts) text += (text.empty() ? "" : between) + part;
  return text;
}

}  // namespace

std::string MissingModules::textOnce() {
  std::lock_guard lock(mutex_);
  // told_ is set only when text is actually returned, so a call made before any miss does not use
  // up the one message.
  if (told_ || files_.empty()) return "";
  told_ = true;
  return "Orvane cannot " + joined(tasks_, " or ") + ": " + joined(files_, " and ") +
         (files_.size() > 1 ? " are" : " is") + " in none of the folders it looks in:\n    " +
         joined(folders_, "\n    ") +
         "\n\nA copy of Orvane needs its modules: copy the orvane-*.so files into the "
         "folder of the copy too. They are beside orvane in its build folder, and in "
         "lib/orvane or lib/<architecture>/orvane where Orvane is installed.";
}
}  // namespace app
