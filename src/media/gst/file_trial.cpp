#include "media/gst/file_trial.h"

#include <gst/gst.h>
#include <gst/pbutils/pbutils.h>

#include <thread>
#include <utility>

#include "media/gst/file_check.h"

namespace media {

bool filePlays(const std::string& fileName, std::chrono::milliseconds bound) {
  if (fileName.find('\0') != std::string::npos) return false;
  if (lookAtFileHere(fileName).found != FileLook::Found::Regular) return false;
  gchar* uri = gst_filename_to_uri(fileName.c_str(), nullptr);
  if (uri == nullptr) return false;
  GstDiscoverer* discoverer =
      gst_discoverer_new(static_cast<GstClockTime>(bound.count()) * GST_MSECOND, nullptr);
  bool plays = false;
  if (discoverer != nullptr) {
    GstDiscovererInfo* info = gst_discoverer_discover_uri(discoverer, uri, nullptr);
    if (info != nullptr && gst_discoverer_info_get_result(info) == GST_DISCOVERER_OK) {
      GList* sound = gst_discoverer_info_get_audio_streams(info);
      GList* pictures = gst_discoverer_info_get_video_streams(info);
      plays = sound != nullptr || pictures != nullptr;
      gst_discoverer_stream_info_list_free(sound);
      gst_discoverer_stream_info_list_free(pictures);
    }
    if (info != nullptr) g_object_unref(info);
    g_object_unref(discoverer);
  }
  g_free(uri);
  return plays;
}

FileTrials::FileTrials(PostFunction post, std::chrono::milliseconds bound)
    : shared_(std::make_shared<Shared>()), post_(std::move(post)), bound_(bound) {}

FileTrials::~FileTrials() {
  std::unique_lock lock(shared_->mutex);
  shared_->alive = false;
  shared_->ended.wait_for(lock, bound_, [this] { return shared_->running == 0; });
}

void FileTrials::start(std::string fileName, std::function<void(bool)> answer) {
  {
    std::lock_guard lock(shared_->mutex);
    ++shared_->running;
  }
  std::thread([shared = shared_, post = post_, bound = bound_, fileName = std::move(fileName),
               answer = std::move(answer)]() mutable {
    const bool plays = filePlays(fileName, bound);
    std::lock_guard lock(shared->mutex);
    if (shared->alive) {
      std::weak_ptr<Shared> alive = shared;
      post([alive, answer = std::move(answer), plays] {
        auto trials = alive.lock();
        if (trials && trials->alive) answer(plays);
      });
    }
    --shared->running;
    shared->ended.notify_all();
  }).detach();
}

}  // namespace media
