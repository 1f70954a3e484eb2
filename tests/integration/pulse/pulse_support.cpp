/*
 * Helpers for tests that run against a live PulseAudio server. pactl is run through a shell pipe
 * and its text is parsed with regexes, waitFor polls a predicate until a steady-clock deadline,
 * and PostQueue holds callbacks under a mutex until the test thread drains them.
 * PrivateEnvironment makes a temporary folder, points the pulse runtime and home variables into
 * it, and clears variables that could lead clients elsewhere; its destructor restores the earlier
 * values. PrivateServer owns one such environment, spawns pulseaudio with its null sinks there,
 * logs into the folder and waits until pactl can reach it. Its start may be called again after
 * kill.
 */
#include "pulse_support.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <cstdio>
#include <regex>
#include <stdexcept>
#include <thread>

// posix_spawnp below passes this environment, so the server inherits the variables
// PrivateEnvironment set.
extern char** environ;

namespace volume::testing {

std::optional<std::string> pactl(const std::string& arguments) {
  // Standard error is discarded, so only pactl's standard output is captured; the arguments are
  // joined into one shell command exactly as given.
  FILE* pipe = popen(("pactl " + arguments + " 2>/dev/null").c_str(), "r");
  if (!pipe) return std::nullopt;
  std::string output;
  char buffer[4096];
  while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
  // A nonzero exit status gives nullopt even when some output was read.
  if (pclose(pipe) != 0) return std::nullopt;
  return output;
}

std::vector<uint32_t> sinkChannels(const std::string& sink) {
  // "Volume: front-left: 65536 / 100% / 0.00 dB,   front-right: ..."
  const std::string output = pactl("get-sink-volume " + sink).value_or("");
  // Group 2 is the raw value before the first slash of each channel; in the sample line above,
  // front-left yields 65536.
  static const std::regex channel(R"(([a-z0-9-]+): (\d+) /)");
  std::vector<uint32_t> values;
  for (std::sregex_iterator it(output.begin(), output.end(), channel), end; it != end; ++it) {
    values.push_back(static_cast<uint32_t>(std::stoul((*it)[2])));
  }
  return values;
}

std::string sinkDescription(const std::string& sink) {
  const std::string output = pactl("list sinks").value_or("");
  // The sink name goes into the pattern unescaped, and the Description line must directly follow
  // the Name line.
  const std::regex entry("Name: " + sink + R"(\n[[:space:]]*Description: ([^\n]*))");
  std::smatch match;
  // Empty when pactl fails or the sink is not listed.
  return std::regex_search(output, match, entry) ? match[1].str() : "";
}

bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    // done is always called at least once, so a zero limit still takes one look.
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

PrivateEnvironment::PrivateEnvironment() {
  // mkdtemp replaces the XXXXXX in place, which is why the pattern is a writable array.
  char pattern[] = "/tmp/orvane-pulse.XXXXXX";
  if (!mkdtemp(pattern)) throw std::runtime_error("no temporary folder");
  dir_ = pattern;
  std::filesystem::create_directory(runtime());
  // The runtime folder is opened to its owner alone.
  std::filesystem::permissions(runtime(), std::filesystem::perms::owner_all);
  std::filesystem::create_directory(dir_ / "pulse-home");
  const std::map<std::string, std::optional<std::string>> wanted = {
      {"XDG_RUNTIME_DIR", runtime().string()},
      {"PULSE_RUNTIME_PATH", runtime().string()},
      {"HOME", (dir_ / "pulse-home").string()},
      {"PULSE_SERVER", std::nullopt},
      {"DISPLAY", std::nullopt},  // a server published on the X display is not ours
  };
  for (const auto& [name, value] : wanted) {
    const char* old = getenv(name.c_str());
    // saved_ keeps each variable's earlier value, or the fact that it was unset, so the destructor
    // can put back exactly what was there.
    saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
    if (value) {
      setenv(name.c_str(), value->c_str(), 1);
    } else {
      unsetenv(name.c_str());
    }
  }
}

PrivateEnvironment::~PrivateEnvironment() {
  for (const auto& [name, value] : saved_) {
    if (value) {
      setenv(name.c_str(), value->c_str(), 1);
    } else {
      unsetenv(name.c_str());
    }
  }
  std::error_code ignored;
  // Errors are swallowed, so the destructor never throws.
  std::filesystem::remove_all(dir_, ignored);
}

PostFunction PostQueue::poster() {
  // The lambda captures this, so the queue must outlive every poster it hands out.
  return [this](std::function<void()> function) {
    std::lock_guard lock(mutex_);
    posted_.push_back(std::move(function));
  };
}

int PostQueue::runPosted() {
  std::vector<std::function<void()>> due;
  {
    std::lock_guard lock(mutex_);
    // The list is swapped out under the lock and run outside it. A function may therefore post
    // more while it runs, and those wait for the next call.
    due.swap(posted_);
  }
  for (const auto& function : due) function();
  return static_cast<int>(due.size());
}

PrivateServer::PrivateServer(const std::vector<NullSink>& sinks) : sinks_(sinks) {
  start();
}

bool PrivateServer::start() {
  // Any earlier child is killed first, so start also restarts the server.
  kill();
  const std::vector<NullSink>& sinks = sinks_;
  std::vector<std::string> arguments = {"pulseaudio",      "-n",
                                        "--daemonize=no",  "--exit-idle-time=-1",
                                        "--disallow-exit", "--load=module-native-protocol-unix"};
  for (const NullSink& sink : sinks) {
    arguments.push_back("--load=module-null-sink sink_name=" + sink.name +
                        " sink_properties=device.description=" + sink.description);
  }
  arguments.push_back("--load=module-always-sink");
  std::vector<char*> argv;
  // argv points into the strings of arguments, which stay alive past the spawn.
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);

  const std::string log = (environment_.dir() / "pulse.log").string();
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, 1, log.c_str(), O_WRONLY | O_CREAT, 0600);
  // Descriptor 1 is opened on the log and 2 is duplicated from it, so both streams go to
  // pulse.log.
  posix_spawn_file_actions_adddup2(&files, 1, 2);
  // A nonzero result means no child was started.
  const int failed = posix_spawnp(&pid_, "pulseaudio", &files, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&files);
  if (failed) {
    pid_ = -1;
    return started_ = false;
  }
  const std::string server = "--server=" + address() + " ";
  // Ready once pactl, addressed at this server explicitly, answers info within ten seconds.
  started_ = waitFor([&] { return pactl(server + "info").has_value(); }, std::chrono::seconds(10));
  if (started_ && !sinks.empty()) {
    // A failure to make the first sink the default also counts as not started.
    started_ = pactl(server + "set-default-sink " + sinks.front().name).has_value();
  }
  return started_;
}

PrivateServer::~PrivateServer() {
  kill();
}

void PrivateServer::kill() {
  // pid_ is -1 whenever no child is running, so a second kill does nothing.
  if (pid_ <= 0) return;
  ::kill(pid_, SIGKILL);
  // The child is reaped so that it leaves no zombie behind.
  waitpid(pid_, nullptr, 0);
  pid_ = -1;
}

}  // namespace volume::testing
