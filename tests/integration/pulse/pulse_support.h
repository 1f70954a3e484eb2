// What the tests need around a real sound server: pactl as an outside witness,
// bounded waits for news to arrive, and private servers of their own.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "volume/wave_out.h"

namespace volume::testing {

// Runs pactl with these arguments in the current environment; its standard
// output, or nothing when it fails.
std::optional<std::string> pactl(const std::string& arguments);
// A sink's channel volumes as pactl reports them, in channel order.
std::vector<uint32_t> sinkChannels(const std::string& sink);
std::string sinkDescription(const std::string& sink);

// Polls every 10 ms until `done` holds or `limit` has passed; says which.
bool waitFor(const std::function<bool()>& done,
             std::chrono::milliseconds limit = std::chrono::milliseconds(1000));

// A temporary folder with an empty pulse runtime folder and home inside, set
// as this process's environment until destruction, when both go.
class PrivateEnvironment {
 public:
  PrivateEnvironment();
  ~PrivateEnvironment();
  PrivateEnvironment(const PrivateEnvironment&) = delete;
  PrivateEnvironment& operator=(const PrivateEnvironment&) = delete;

  std::filesystem::path runtime() const { return dir_ / "pulse-runtime"; }
  std::filesystem::path dir() const { return dir_; }

 private:
  std::filesystem::path dir_;
  std::map<std::string, std::optional<std::string>> saved_;
};

// The user-interface thread's queue for the adapter's notifications: posted
// from the libpulse thread, run on the test's thread by runPosted.
class PostQueue {
 public:
  PostFunction poster();
  int runPosted();  // how many ran

 private:
  std::mutex mutex_;
  std::vector<std::function<void()>> posted_;
};

struct NullSink {
  std::string name;
  std::string description;  // one word
};

// A PulseAudio server with these null sinks, the first the default, in a
// private environment; killed (as a crash would end it) at kill or
// destruction, and started again, in the same environment, by start.
class PrivateServer {
 public:
  explicit PrivateServer(const std::vector<NullSink>& sinks);
  ~PrivateServer();
  PrivateServer(const PrivateServer&) = delete;
  PrivateServer& operator=(const PrivateServer&) = delete;

  bool started() const { return started_; }
  // Where a client finds this server, whatever the environment says.
  std::string address() const { return "unix:" + (environment_.runtime() / "native").string(); }
  bool start();
  void kill();

 private:
  PrivateEnvironment environment_;
  std::vector<NullSink> sinks_;
  pid_t pid_ = -1;
  bool started_ = false;
};

}  // namespace volume::testing
