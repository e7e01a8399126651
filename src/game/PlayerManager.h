#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Node.h"
#include "framework/Coordinates.h"
#include "game/DragReader.h"
#include "game/StepTimings.h"

namespace engine {
class SkeletonAnimation;
class Sprite;
class SpriteRenderer;
}  // namespace engine
class TileData;

// The driller: the robot the player steers down through the ground one cell per step.
class PlayerManager : public engine::Component {
 public:
  static inline PlayerManager* instance = nullptr;

  // Cleared by Step when it accepts a move; set again by StepEnded, or by the sprint or golden
  // rush when they let go of the driller.
  bool isMove = true;
  engine::Vec3 mousePos;
  // Column and row: x runs from -visual_field to visual_field, and y grows by 1 with each row
  // down.
  Pebblekit::Coordinates player_pos;
  Pebblekit::Coordinates last_pos;
  engine::Ref<engine::Node> body;
  // Belongs to body, so it must be cleared whenever body is destroyed.
  engine::SkeletonAnimation* body_animation = nullptr;
  engine::Ref<engine::Node> down_particle, left_particle, right_particle;
  engine::SpriteRenderer* down_particle_render = nullptr;
  engine::SpriteRenderer* left_particle_render = nullptr;
  engine::SpriteRenderer* right_particle_render = nullptr;
  // The dust pictures by depth band.
  std::vector<std::shared_ptr<engine::Sprite>> particle_material_list;
  // Columns within reach on each side of column 0: 1 gives three columns, 2 gives five.
  int32_t visual_field = 1;
  int32_t CURRENT_OIL = 0;
  int32_t GAME_OIL = 0;
  // Room left, not load carried: pick-ups lower it, and the dig ends when a step finishes with
  // none.
  int32_t CURRENT_WEIGHT = 0;
  int32_t GAME_WEIGHT = 0;
  std::vector<int32_t> normal_list;
  std::vector<int32_t> rare_list;
  engine::Vec2 orginal;
  engine::Vec3 orginal_scale{0.8f, 0.8f, 0.8f};
  engine::Vec3 orginal12{1.2f, 1.2f, 1.2f};
  int32_t particle_index = 0;
  bool isAuto = false;
  bool isSprint = false;
  // The sprint repeats while auto_count is at most this. Counting from 0 with a half_length of 10,
  // it covers 11 rows.
  int32_t half_length = 0;
  int32_t auto_count = 0;
  int32_t half_screen_width = 540;
  // Rare finds down to this row do not count towards the next golden rush.
  int32_t rare_process = 0;
  float non_stone_time = StepTimings::Created().non_stone_time;
  float first_stone_time = StepTimings::Created().first_stone_time;
  float second_stone_time = StepTimings::Created().second_stone_time;
  std::string stone_particle = "stone_particle_1";
  bool isCanRevive = false;
  bool isGetBox = false;
  bool isLucky = false;
  engine::Ref<engine::Node> returnup, return1, return2;
  engine::Ref<engine::Node> shadow;
  engine::Ref<engine::Node> s_p;
  bool isDown = false, isLeft = false, isRight = false;
  float angleY = 0, angleX = 0;
  bool isTeach = false;
  bool isHasDollar = false;

  // Steps.
  void MoveToDown();
  void MoveToLeft();
  void MoveToRight();
  void OnDownEnter();
  void OnDownExit();
  void OnLeftEnter();
  void OnLeftExit();
  void OnRightEnter();
  void OnRightExit();
  void ChangeParticle(int index);
  void ChangeParticle();
  void ShowGameProcess();
  void ChangeRole();

  // Digging and skills.
  bool JudgeBoomSkill(int dir);
  void GetItem(int x, int y, bool isBoom = false);
  void JudgeStartSkill();
  void StartSprite();
  void Sprint();
  void AutoDown();

  // Dig start and end.
  void StartGame();
  void GameOver();
  void Revive();
  void NoneRevive();
  void Return2();
  void Return3();
  void CalcGold();

  StepTimings timings() const { return {non_stone_time, first_stone_time, second_stone_time}; }
  void SetTimings(StepTimings t);
  // True while a golden rush holds the driller.
  bool inGoldenRush() const { return golden_rush_; }
  // True while the player's input may steer the driller: only during a running dig.
  bool TakesSteering() const;

  void Awake() override;
  void Start() override;
  void Update() override;
  void LateUpdate() override;
  void OnDestroy() override;

 private:
  engine::Routine MoveFunction(engine::Node* particle, engine::Vec3 offset, std::string anim_1_name,
                               std::string anim_2_name, int dir);
  // A straight move of the driller with the default ease.
  engine::Routine Glide(engine::Vec3 to, float seconds);
  // What the drill does to the tile it reached; true when the tile held and the driller bounces.
  bool HitTile(TileData* td, engine::Node* particle, int dir, engine::Vec3 next);
  void StepEnded();
  void CheckLuck();
  // STEP takes up room and can count towards a golden rush, SPRINT takes up no room, and BLAST
  // takes up room but leaves garbage behind.
  enum class Pickup { STEP, SPRINT, BLAST };
  void Collect(TileData* td, Pickup how);
  engine::Node* MakeEffect(const std::string& name, engine::Vec3 world, engine::Node* parent);
  // Canvas points count y up from the bottom edge, unlike screen points.
  static engine::Vec2 WorldToCanvas(engine::Vec3 world);
  static engine::Vec3 CanvasToWorld(engine::Vec2 canvas);
  engine::Routine SprintRoutine();
  engine::Routine GoldenRush(int y, int32_t item);
  void FlyIcon(engine::Vec3 world_pos, int32_t item_id, const std::string& text);
  void ReadDrag();
  void ReadKeys();
  void FollowCamera();
  void MovePad(float y_offset, std::function<void()> done = {});
  void TeachCheck();
  void PlayClip(const std::string& name, bool loop = true);
  void SetBodyOrder(int order);
  bool Step(Pebblekit::Coordinates delta, engine::Node* particle, engine::Vec3 offset, const char* drill_clip,
            const char* move_clip, int dir);

  // The low-oil warning: its sound once per dig, its pulse while the oil stays low.
  void CheckLowOil();

  DragReader drag_;
  bool golden_rush_ = false;
  bool low_oil_warned_ = false;
  bool low_oil_shown_ = false;
  // Key states of the last frame read, in the order down, left, right.
  bool keys_held_[3] = {false, false, false};
};
