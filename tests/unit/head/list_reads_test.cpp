// Reads off the window's thread: taken in the order they were asked for,
// with the edits asked for meanwhile in their turn, and dropped at a close
// that does not wait for them.
#include "head/list_reads.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

namespace {

// The window's queue: what the reading threads post, run when the test says.
class PostedQueue {
 public:
  head::ListReads::Post post() {
    return [this](std::function<void()> f) {
      std::lock_guard<std::mutex> lock(mutex_);
      posted_.push_back(std::move(f));
      arrived_.notify_all();
    };
  }
  void runOnce(size_t count) {
    std::vector<std::function<void()>> now;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      ASSERT_TRUE(arrived_.wait_for(lock, std::chrono::seconds(20),
                                    [&] { return posted_.size() >= count; }));
      now.swap(posted_);
    }
    for (auto& f : now) f();
  }

 private:
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::vector<std::function<void()>> posted_;
};

TEST(ListReads, TakenInTheOrderAskedWithEditsInTheirTurn) {
  PostedQueue queue;
  head::ListReads reads;
  reads.setPost(queue.post());
  std::promise<void> gate;
  std::shared_future<void> open = gate.get_future().share();
  std::vector<std::string> taken;
  reads.start<std::string>(
      [open] {
        open.wait();
        return std::string("slow");
      },
      [&](std::string s) { taken.push_back(s); });
  reads.start<std::string>([] { return std::string("quick"); },
                           [&](std::string s) { taken.push_back(s); });
  reads.then([&] { taken.push_back("edit"); });
  queue.runOnce(1);  // the quick read has ended, but waits behind the slow one
  EXPECT_TRUE(taken.empty());
  EXPECT_FALSE(reads.idle());
  gate.set_value();
  queue.runOnce(1);
  EXPECT_EQ(taken, (std::vector<std::string>{"slow", "quick", "edit"}));
  EXPECT_TRUE(reads.idle());
  reads.then([&] { taken.push_back("now"); });  // nothing pending: at once
  EXPECT_EQ(taken.back(), "now");
}

TEST(ListReads, ACloseTakesWhatEndsInTimeAndDropsTheRest) {
  PostedQueue queue;
  std::promise<void> gate;
  std::shared_future<void> open = gate.get_future().share();
  std::vector<std::string> taken;
  {
    head::ListReads reads;
    reads.setPost(queue.post());
    reads.start<int>([] { return 1; }, [&](int) { taken.push_back("ended"); });
    reads.start<int>(
        [open] {
          open.wait();
          return 2;
        },
        [&](int) { taken.push_back("held"); });
    reads.then([&] { taken.push_back("after"); });
    auto before = std::chrono::steady_clock::now();
    reads.finishWithin(std::chrono::milliseconds(100));
    EXPECT_GE(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(100));
    EXPECT_EQ(taken, std::vector<std::string>{"ended"});
    EXPECT_TRUE(reads.idle());
  }
  gate.set_value();  // the held read ends after the window has gone
  queue.runOnce(2);
  EXPECT_EQ(taken, std::vector<std::string>{"ended"});
}

TEST(ListReads, WithoutAWayBackAReadIsTakenWhereItIsAsked) {
  head::ListReads reads;
  std::vector<int> taken;
  reads.start<int>([] { return 7; }, [&](int n) { taken.push_back(n); });
  EXPECT_EQ(taken, std::vector<int>{7});
}

}  // namespace
