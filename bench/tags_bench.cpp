// What the tags of an opened entry cost: the open (to preroll) and close of
// the same sound with and without tags and an embedded 200 KB picture, as
// MP3 (ID3v2) and FLAC (Vorbis comments); and the reading of one tag
// message as the sink reports it, picture written out included. No entry
// but the opened one is ever read: the list's length costs nothing here.
#include <benchmark/benchmark.h>
#include <gst/gst.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "media/gst/gst_media_device.h"
#include "media/gst/tag_reading.h"

namespace {

namespace fs = std::filesystem;

const fs::path kFolder = fs::temp_directory_path() / "orvane-tags-bench";

std::string picture() {
  std::string bytes = "\xFF\xD8\xFF\xE0";
  bytes.resize(200 * 1024, 'p');
  return bytes;
}

std::string make(const std::string& name, const std::string& chain) {
  fs::create_directories(kFolder);
  std::string path = kFolder / name;
  std::string command =
      "gst-launch-1.0 -q audiotestsrc samplesperbuffer=4410 num-buffers=30 ! "
      "audio/x-raw,format=S16LE,rate=44100,channels=2 ! " +
      chain + " ! filesink location=" + path;
  if (std::system(command.c_str()) != 0) std::abort();
  return path;
}

// The picture goes in with Debian's python3-mutagen, as a tag editor puts it.
void embedPicture(const std::string& path, bool flac) {
  std::string jpeg = kFolder / "picture.jpg";
  FILE* out = std::fopen(jpeg.c_str(), "wb");
  std::string bytes = picture();
  std::fwrite(bytes.data(), 1, bytes.size(), out);
  std::fclose(out);
  std::string script =
      flac ? "import sys,mutagen.flac as m; f=m.FLAC(sys.argv[1]); p=m.Picture(); p.type=3; "
             "p.mime='image/jpeg'; p.data=open(sys.argv[2],'rb').read(); f.add_picture(p); f.save()"
           : "import sys; from mutagen.id3 import ID3,APIC; t=ID3(sys.argv[1]); "
             "t.add(APIC(encoding=3,mime='image/jpeg',type=3,desc='',"
             "data=open(sys.argv[2],'rb').read())); t.save()";
  std::string command = "/usr/bin/python3 -c \"" + script + "\" " + path + " " + jpeg;
  if (std::system(command.c_str()) != 0) std::abort();
}

const char kTags[] =
    "taginject tags=\"title=Song,artist=Band,album=Record,album-artist=Various,"
    "track-number=(uint)3,album-disc-number=(uint)2,genre=Rock\"";

std::string medium(bool flac, bool tagged) {
  std::string name = std::string(tagged ? "tagged" : "plain") + (flac ? ".flac" : ".mp3");
  std::string encoder = flac ? "flacenc" : "lamemp3enc ! id3v2mux";
  std::string path = make(name, tagged ? std::string(kTags) + " ! " + encoder : encoder);
  if (tagged) embedPicture(path, flac);
  return path;
}

void openAndClose(benchmark::State& state, bool flac, bool tagged) {
  setenv("XDG_CACHE_HOME", kFolder.c_str(), 1);
  std::string path = medium(flac, tagged);
  media::GstMediaOptions options;
  options.audioSink = "fakesink sync=true";
  media::GstMediaDevice device([](std::function<void()>) {}, options);
  device.FileName = path;
  for (auto _ : state) {
    device.DeviceOpen();
    benchmark::DoNotOptimize(device.DeviceTags());
    device.DeviceClose();
  }
  device.DeviceOpen();
  state.SetLabel(device.DeviceTags().coverFile.empty() ? "no picture" : "picture written");
}

void BM_OpenMp3(benchmark::State& state) {
  openAndClose(state, false, state.range(0) != 0);
}
void BM_OpenFlac(benchmark::State& state) {
  openAndClose(state, true, state.range(0) != 0);
}
BENCHMARK(BM_OpenMp3)->Arg(0)->Arg(1)->ArgName("tagged")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenFlac)->Arg(0)->Arg(1)->ArgName("tagged")->Unit(benchmark::kMillisecond);

// One sink's tag message read, its 200 KB picture written afresh each time.
void BM_ReadTagMessage(benchmark::State& state) {
  gst_init(nullptr, nullptr);
  GstTagList* list =
      gst_tag_list_new(GST_TAG_TITLE, "Song", GST_TAG_ARTIST, "Band", GST_TAG_ALBUM, "Record",
                       GST_TAG_TRACK_NUMBER, 3u, GST_TAG_GENRE, "Rock", nullptr);
  std::string bytes = picture();
  GstBuffer* buffer = gst_buffer_new_memdup(bytes.data(), bytes.size());
  GstCaps* caps = gst_caps_new_empty_simple("image/jpeg");
  GstSample* sample = gst_sample_new(buffer, caps, nullptr, nullptr);
  gst_tag_list_add(list, GST_TAG_MERGE_APPEND, GST_TAG_IMAGE, sample, nullptr);
  const std::string folder = kFolder / "cache";
  for (auto _ : state) {
    media::MediaTags tags;
    media::readTags(list, folder, tags);
    state.PauseTiming();
    unlink(tags.coverFile.c_str());
    state.ResumeTiming();
  }
  gst_sample_unref(sample);
  gst_caps_unref(caps);
  gst_buffer_unref(buffer);
  gst_tag_list_unref(list);
}
BENCHMARK(BM_ReadTagMessage)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
