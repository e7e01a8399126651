#include <gtest/gtest.h>

#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/RenderSystem.h"
#include "engine/SpriteCache.h"
#include "game/GameManager.h"
#include "screens/AutoDigDriver.h"
#include "support/HomeBoot.h"

namespace {

// A dig at a phone's resolution on the software renderer, streaming as a window does once its
// first frame is shown: after the dig's first frame no raster is made on the main thread (no
// frame waits for one), whatever the dig brings into view (rows dug up, pick-ups, effects, the
// zoom, the pop-ups and the results).
TEST(DigRasterTest, ADigAt1080x1920NeverRasterisesOnTheMainThreadAfterItsFirstFrame) {
  support::HomeBoot boot({.backend = support::Harness::Backend::OFFSCREEN, .width = 1080, .height = 1920});
  engine::SpriteCache& cache = boot.h().render().sprites();
  struct Call {
    std::string sprite;
    int w, h;
    bool main;
    bool after_first;
  };
  std::mutex mutex;
  std::vector<Call> calls;
  bool after_first = false;
  const std::thread::id main_thread = std::this_thread::get_id();
  cache.SetRasteriser([&](const engine::Sprite& s, int w, int h) {
    {
      std::lock_guard lock(mutex);
      calls.push_back({s.path(), w, h, std::this_thread::get_id() == main_thread, after_first});
    }
    return engine::SpriteCache::DefaultRasterise(s, w, h);
  });
  ASSERT_TRUE(boot.BootToTitle());
  std::FILE* out = std::tmpfile();
  ASSERT_NE(out, nullptr);
  AutoDigDriver::Options o;
  o.digs = 1;
  o.out = out;
  AutoDigDriver driver(boot.h().world(), o);
  for (int i = 0; i < 60 * 60 * 5 && !driver.done(); ++i) {
    boot.h().Step();
    if (!after_first && GameManager::instance && GameManager::instance->isOnDig) {
      cache.FinishPending();
      cache.SetStreaming(true);
      std::lock_guard lock(mutex);
      after_first = true;
    }
  }
  std::fclose(out);
  ASSERT_TRUE(driver.passed()) << driver.failure();
  ASSERT_TRUE(after_first) << "the dig never started";
  cache.FinishPending();
  std::string on_main;
  int later = 0;
  for (const Call& c : calls) {
    later += c.after_first;
    if (c.after_first && c.main) on_main += " " + c.sprite + "@" + std::to_string(c.w) + "x" + std::to_string(c.h);
  }
  EXPECT_TRUE(on_main.empty()) << "rasterised on the main thread after the dig's first frame:" << on_main;
  // Streaming made the rest on the workers; the count is what a later start reads from disk.
  RecordProperty("rasters_after_first_frame", later);
}

}  // namespace
