#include "test_media.h"

#include <gst/gst.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <stdexcept>

namespace testmedia {

namespace {

namespace fs = std::filesystem;

// A sine of this many tenths of a second.
std::string sine(int tenths) {
  return "audiotestsrc samplesperbuffer=4410 num-buffers=" + std::to_string(tenths) +
         " ! audio/x-raw,format=S16LE,rate=44100,channels=2";
}

// Runs a pipeline whose "out" element is a filesink to its end.
void encode(const std::string& description, const std::string& path) {
  gst_init(nullptr, nullptr);
  GError* error = nullptr;
  GstElement* pipeline = gst_parse_launch(description.c_str(), &error);
  if (error != nullptr) throw std::runtime_error(description + ": " + error->message);
  GstElement* out = gst_bin_get_by_name(GST_BIN(pipeline), "out");
  g_object_set(out, "location", path.c_str(), nullptr);
  gst_object_unref(out);
  gst_element_set_state(pipeline, GST_STATE_PLAYING);
  GstBus* bus = gst_element_get_bus(pipeline);
  GstMessage* end = gst_bus_timed_pop_filtered(
      bus, 20 * GST_SECOND, static_cast<GstMessageType>(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
  bool ok = end != nullptr && GST_MESSAGE_TYPE(end) == GST_MESSAGE_EOS;
  if (end != nullptr) gst_message_unref(end);
  gst_object_unref(bus);
  gst_element_set_state(pipeline, GST_STATE_NULL);
  gst_object_unref(pipeline);
  if (!ok) throw std::runtime_error("could not make " + path + " with " + description);
}

// Makes each file once per process.
std::string made(const std::string& name, const std::string& description) {
  static std::map<std::string, std::string> files;
  auto found = files.find(name);
  if (found != files.end()) return found->second;
  std::string path = folder() + "/" + name;
  encode(description, path);
  return files[name] = path;
}

class MediaFolder : public ::testing::Environment {
 public:
  void TearDown() override {
    std::error_code ignored;
    if (!path.empty()) fs::remove_all(path, ignored);
  }
  std::string path;
};

MediaFolder* const mediaFolder =
    static_cast<MediaFolder*>(::testing::AddGlobalTestEnvironment(new MediaFolder));

}  // namespace

std::string folder() {
  if (mediaFolder->path.empty()) {
    std::string pattern = (fs::temp_directory_path() / "orvane-gst-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    mediaFolder->path = pattern;
  }
  return mediaFolder->path;
}

std::string wav() {
  return made("a.wav", sine(5) + " ! wavenc ! filesink name=out");
}

std::string longWav() {
  return made("long.wav", sine(12) + " ! wavenc ! filesink name=out");
}

std::string fourWav() {
  return made("four.wav", sine(40) + " ! wavenc ! filesink name=out");
}

std::string mp3() {
  // Variable bit rate with the header that gives its length, like most files.
  return made("a.mp3", sine(5) + " ! lamemp3enc ! xingmux ! filesink name=out");
}

std::string mp2() {
  return made("a.mp2", sine(5) + " ! twolamemp2enc ! filesink name=out");
}

std::string avi() {
  return made("a.avi",
              "videotestsrc num-buffers=13 ! video/x-raw,width=176,height=144,framerate=25/1 ! "
              "jpegenc ! avimux name=mux ! filesink name=out " +
                  sine(5) + " ! mux.");
}

std::string cutMp3() {
  // Constant bit rate and no header: the length comes from the size.
  std::string whole =
      made("long.mp3", sine(12) + " ! lamemp3enc target=bitrate cbr=true ! filesink name=out");
  return bytesFile("cut.mp3", bytesOf(whole, fs::file_size(whole) / 2));
}

std::string bytesFile(const std::string& name, const std::string& bytes) {
  std::string path = folder() + "/" + name;
  std::ofstream(path, std::ios::binary) << bytes;
  return path;
}

std::string bytesOf(const std::string& path, std::size_t count) {
  std::ifstream in(path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return bytes.substr(0, count);
}

std::string randomBytes(std::size_t size) {
  std::mt19937 random(7);
  std::string bytes(size, '\0');
  for (char& byte : bytes) byte = static_cast<char>(random());
  return bytes;
}

}  // namespace testmedia
