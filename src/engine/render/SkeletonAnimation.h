#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Node.h"

namespace engine {

class SpriteRenderer;

// Keyframed part animation: the parts are child nodes (found by path below this node), each
// clip moves, turns and scales them over time, linearly between keys. A channel a part has no
// key for stays at the part's rest pose (its transform when the skeleton woke up).
// Mirroring flips the whole rig about the node's vertical axis without touching the node's
// own transform, so tweens on it keep working.
//
// Template fields: "clips": {"01": {"duration": s, "loop": true, "keys": [{"part": "drill",
// "t": 0, "pos": [x, y], "rot": deg, "scale": [x, y]}]}}, "default": "01", "mirror": false,
// "drawOrderBase": n.
class SkeletonAnimation : public Component {
 public:
  struct Key {
    std::string part;
    float t = 0;
    std::optional<Vec2> pos;
    std::optional<float> rot;
    std::optional<Vec2> scale;
  };
  struct Clip {
    float duration = 0;
    bool loop = true;
    std::vector<Key> keys;
  };

  std::string defaultClip;
  float timeScale = 1;

  void AddClip(const std::string& name, const Clip& clip);
  bool HasClip(std::string_view name) const;
  // Starts the clip from its beginning; false (and an error line) when there is no such clip.
  bool Play(std::string_view name, bool loop);
  bool Play(std::string_view name);
  const std::string& currentClip() const { return current_; }
  float time() const { return time_; }
  // A clip played without looping has reached its end.
  bool isComplete() const;
  // Jumps within the current clip (tests, tools).
  void SetTime(float t);

  void SetMirror(bool on);
  bool mirror() const { return mirror_; }
  // Every part's sortingOrder becomes base + the order it was authored with.
  void SetDrawOrderBase(int base);
  int drawOrderBase() const { return draw_order_base_; }

  void Awake() override;
  void Update() override;
  void Load(const nlohmann::json& fields, TemplateContext& ctx) override;

 private:
  template <typename T>
  struct Sample {
    float t;
    T v;
  };
  struct Track {
    std::vector<Sample<Vec2>> pos;
    std::vector<Sample<float>> rot;
    std::vector<Sample<Vec2>> scale;
  };
  struct BuiltClip {
    float duration = 0;
    bool loop = true;
    std::map<std::string, Track, std::less<>> tracks;
  };
  struct Part {
    std::string path;
    Ref<Node> node;
    bool direct = false;  // a child of the skeleton node itself: mirroring applies here
    Vec3 rest_pos, rest_rot, rest_scale;
  };
  struct Layer {
    Ref<SpriteRenderer> sprite;
    int authored_order;
  };

  void Resolve();
  Part* FindPart(std::string_view path);
  void Apply();
  void ApplyDrawOrder();

  std::map<std::string, BuiltClip, std::less<>> clips_;
  std::vector<Part> parts_;
  std::vector<Layer> layers_;
  bool resolved_ = false;
  std::string current_;
  bool loop_ = true;
  float time_ = 0;
  bool mirror_ = false;
  int draw_order_base_ = 0;
  bool draw_order_set_ = false;
};

}  // namespace engine
