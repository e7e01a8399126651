#include <gtest/gtest.h>

#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/render/RenderSystem.h"
#include "engine/render/SpriteCache.h"
#include "game/GameManager.h"
#include "drivers/AutoDigDriver.h"
#include "support/HomeBoot.h"

namespace {

// A dig at a phone's resolution from a fresh start (no disk cache), streaming as a window does
// once its first frame is shown, on a renderer that rasterises and uploads but blits nothing: after the dig's first frame no
// raster is made at all, on the main thread or a worker, whatever the dig brings into view
// (rows dug up, pick-ups, the side drill, effects, the zoom, the pop-ups and the results).
TEST(DigRasterTest, ADigAt1080x1920MakesNoRasterAfterItsFirstFrame) {
  support::HomeBoot boot({.backend = support::Harness::Backend::BLIND, .width = 1080, .height = 1920});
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
  // The renderer draws nothing, but everything shown went through the rasteriser.
  EXPECT_GT(calls.size(), 50u);
  std::string after;
  for (const Call& c : calls)
    if (c.after_first)
      after += " " + c.sprite + "@" + std::to_string(c.w) + "x" + std::to_string(c.h) + (c.main ? " (main thread)" : "");
  EXPECT_TRUE(after.empty()) << "rasterised after the dig's first frame:" << after;
}

}  // namespace
