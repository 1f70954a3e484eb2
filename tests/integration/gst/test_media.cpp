/*
 * Makes the media files the GStreamer tests play, each on first request, inside one temporary
 * folder per test process. Most files come from a gst-launch description run by encode() to its
 * end of stream; made() keeps the path of each file by name, so a later request gets the file
 * already made. lameMp3 goes further: it encodes a constant-rate MP3 and puts a hand-built Info
 * frame with a LAME tag in front of it, working out the frame count from the MPEG headers.
 * folder() creates the directory lazily, and a Google Test global environment deletes it after all
 * the tests have run.
 */
#include "test_media.h"

#include <gst/gst.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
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
  // At 44.1 kHz, 4410 samples a buffer is 0.1 s, so the buffer count is the length in tenths: 5
  // gives 0.5 s.
  return "audiotestsrc samplesperbuffer=4410 num-buffers=" + std::to_string(tenths) +
         " ! audio/x-raw,format=S16LE,rate=44100,channels=2";
}

// Runs a pipeline whose "out" element is a filesink to its end.
void encode(const std::string& description, const std::string& path) {
  // Calling gst_init more than once is allowed, so every encode may call it.
  gst_init(nullptr, nullptr);
  GError* error = nullptr;
  GstElement* pipeline = gst_parse_launch(description.c_str(), &error);
  if (error != nullptr) throw std::runtime_error(description + ": " + error->message);
  GstElement* out = gst_bin_get_by_name(GST_BIN(pipeline), "out");
  g_object_set(out, "location", path.c_str(), nullptr);
  gst_object_unref(out);
  gst_element_set_state(pipeline, GST_STATE_PLAYING);
  GstBus* bus = gst_element_get_bus(pipeline);
  // Waits at most 20 s; a timeout returns null, which counts as a failure just as an error message
  // does.
  GstMessage* end = gst_bus_timed_pop_filtered(
      bus, 20 * GST_SECOND, static_cast<GstMessageType>(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
  bool ok = end != nullptr && GST_MESSAGE_TYPE(end) == GST_MESSAGE_EOS;
  if (end != nullptr) gst_message_unref(end);
  gst_object_unref(bus);
  gst_element_set_state(pipeline, GST_STATE_NULL);
  gst_object_unref(pipeline);
  // The throw comes only after the bus and pipeline are released.
  if (!ok) throw std::runtime_error("could not make " + path + " with " + description);
}

// Makes each file once per process.
std::string made(const std::string& name, const std::string& description) {
  // Kept by name alone: a second call with the same name returns the first file whatever its
  // description.
  static std::map<std::string, std::string> files;
  auto found = files.find(name);
  if (found != files.end()) return found->second;
  std::string path = folder() + "/" + name;
  encode(description, path);
  return files[name] = path;
}

uint16_t crc16(const std::string& bytes) {
  uint16_t crc = 0;
  for (unsigned char byte : bytes) {
    // A bitwise, reflected CRC-16 starting from zero, taken low bit first.
    crc ^= byte;
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? (crc >> 1) ^ 0xA001 : crc >> 1;
  }
  return crc;
}

void putBigEndian(std::string& bytes, size_t at, uint32_t value, int size) {
  // Overwrites `size` bytes from `at`, most significant first; the string must already reach that
  // far.
  for (int i = 0; i < size; ++i) bytes[at + i] = static_cast<char>(value >> (8 * (size - 1 - i)));
}

// MPEG-1 Layer III frames at 44.1 kHz, counted by their headers.
int framesIn(const std::string& mp3) {
  static const int kbits[] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
  int count = 0;
  for (size_t at = 0; at + 4 <= mp3.size(); ++count) {
    auto byte = [&](size_t i) { return static_cast<unsigned char>(mp3[at + i]); };
    // Needs the sync bits, MPEG-1 and Layer III (either protection bit) and a bitrate index other
    // than 15, or it throws.
    if (byte(0) != 0xFF || (byte(1) & 0xFE) != 0xFA || (byte(2) >> 4) == 15)
      throw std::runtime_error("no MPEG audio frame at byte " + std::to_string(at));
    // The frame length is 144 × bitrate / rate plus the padding bit: 128 kbit/s gives 417 bytes.
    at += 144 * kbits[byte(2) >> 4] * 1000 / 44100 + ((byte(2) >> 1) & 1);
  }
  return count;
}

// The silent Info frame LAME puts first: frame count, byte count, seek
// table, and the LAME tag with the delay (576) and padding in samples.
std::string infoFrame(const std::string& mp3, int samples) {
  const int delay = 576, frames = framesIn(mp3);
  // The frames hold 1152 samples each; what is left after the delay and the real samples is
  // padding, for example 21 × 1152 − 576 − 22050 = 1566.
  const int padding = frames * 1152 - delay - samples;
  std::string info(417, '\0');  // 128 kbit/s, no side information
  // The fourth header byte is copied from the first real frame so the Info frame has the stream's
  // channel mode.
  info[0] = '\xFF', info[1] = '\xFB', info[2] = '\x90', info[3] = mp3[3];
  // The byte count includes the Info frame itself, which goes in front of the MP3.
  const uint32_t total = static_cast<uint32_t>(mp3.size() + info.size());
  info.replace(36, 4, "Info");
  putBigEndian(info, 40, 0xF, 4);  // frames, bytes, seek table, quality
  putBigEndian(info, 44, frames, 4);
  putBigEndian(info, 48, total, 4);
  // A linear seek table: entry i points i × 256 / 100 of the way in, 128 at i = 50, capped at 255.
  for (int i = 0; i < 100; ++i) info[52 + i] = static_cast<char>(std::min(255, i * 256 / 100));
  info.replace(156, 9, "LAME3.100");
  info[165] = 0x01;  // constant bit rate
  info[175] = static_cast<char>(192);
  // Delay and padding take 12 bits each, packed into 3 bytes.
  putBigEndian(info, 177, (delay << 12) | padding, 3);
  putBigEndian(info, 184, total, 4);
  // The tag's own CRC covers the first 190 bytes of the frame.
  putBigEndian(info, 190, crc16(info.substr(0, 190)), 2);
  return info;
}

// TearDown runs once after every test, removing the folder and ignoring any error.
class MediaFolder : public ::testing::Environment {
 public:
  void TearDown() override {
    std::error_code ignored;
    if (!path.empty()) fs::remove_all(path, ignored);
  }
  std::string path;
};

// Registered during static initialisation, so it is in place before main runs the tests; Google
// Test takes ownership.
MediaFolder* const mediaFolder =
    static_cast<MediaFolder*>(::testing::AddGlobalTestEnvironment(new MediaFolder));

}  // namespace

std::string folder() {
  if (mediaFolder->path.empty()) {
    std::string pattern = (fs::temp_directory_path() / "orvane-gst-XXXXXX").string();
    // mkdtemp fills in the XXXXXX of pattern in place, which is why it gets the string's writable
    // buffer.
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    mediaFolder->path = pattern;
  }
  return mediaFolder->path;
}

std::string encoded(const std::string& name, const std::string& description) {
  return made(name, description);
}

std::string sineSource(int tenths) {
  return sine(tenths);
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

std::string fourMp3() {
  // Constant bit rate and no header, as the plainest encoders write it.
  return made("four.mp3", sine(40) + " ! lamemp3enc target=bitrate cbr=true ! filesink name=out");
}

std::string mp2() {
  return made("a.mp2", sine(5) + " ! twolamemp2enc ! filesink name=out");
}

std::string fourMp2() {
  return made("four.mp2", sine(40) + " ! twolamemp2enc ! filesink name=out");
}

std::string avi() {
  return made("a.avi",
              "videotestsrc num-buffers=13 pattern=ball ! "
              "video/x-raw,width=176,height=144,framerate=25/1 ! "
              "jpegenc ! avimux name=mux ! filesink name=out " +
                  sine(5) + " ! mux.");
}

std::string undecodableAvi() {
  std::string bytes = bytesOf(avi());
  // Each match is searched again from the same spot; QQQQ no longer matches, so the loop moves on.
  // The length stays the same, so no offset in the AVI shifts.
  for (size_t at = bytes.find("MJPG"); at != std::string::npos; at = bytes.find("MJPG", at))
    bytes.replace(at, 4, "QQQQ");
  return bytesFile("unknown-picture.avi", bytes);
}

std::string cutMp3() {
  // Constant bit rate and no header: the length comes from the size.
  std::string whole =
      made("long.mp3", sine(12) + " ! lamemp3enc target=bitrate cbr=true ! filesink name=out");
  // Only the first half of the bytes is kept, so the stream ends mid-file with no header to give
  // its true length.
  return bytesFile("cut.mp3", bytesOf(whole, fs::file_size(whole) / 2));
}

std::string lameMp3(const std::string& wav, const std::string& name, int samples) {
  std::string plain =
      made("plain-" + name, "filesrc location=\"" + wav +
                                "\" ! wavparse ! audioconvert ! lamemp3enc "
                                "target=bitrate bitrate=192 cbr=true ! filesink name=out");
  std::string mp3 = bytesOf(plain);
  // The plain encoding is cached as plain-<name>; the named file gets the Info frame written in
  // front of it.
  return bytesFile(name, infoFrame(mp3, samples) + mp3);
}

std::string bytesFile(const std::string& name, const std::string& bytes) {
  std::string path = folder() + "/" + name;
  std::ofstream(path, std::ios::binary) << bytes;
  return path;
}

std::string bytesOf(const std::string& path, std::size_t count) {
  std::ifstream in(path, std::ios::binary);
  // A missing file reads as empty; substr with npos keeps everything.
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return bytes.substr(0, count);
}

std::string randomBytes(std::size_t size) {
  // The fixed seed gives the same bytes on every call; each byte is the low 8 bits of one draw.
  std::mt19937 random(7);
  std::string bytes(size, '\0');
  for (char& byte : bytes) byte = static_cast<char>(random());
  return bytes;
}

}  // namespace testmedia
