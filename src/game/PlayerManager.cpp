/*
 * Turns drag, key and pad input into one-cell steps of the driller and runs each step as a
 * coroutine. Update does nothing outside a running dig; inside one it reads a drag and the keys,
 * then acts on the held direction flags. The MoveTo methods all go through Step, which closes
 * isMove, moves player_pos to the target cell and starts MoveFunction. That coroutine spends the
 * oil, plays the clips, lets HitTile work on the tile, and ends in StepEnded, which reopens
 * isMove, chains the next automatic step or ends the dig. player_pos is therefore the target cell
 * during a step, not the place the driller is drawn at.
 */
#include "game/PlayerManager.h"

#include <SDL2/SDL_keycode.h>

#include <cmath>

#include "engine/render/Camera.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/render/SkeletonAnimation.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/Template.h"
#include "engine/ui/Canvas.h"
#include "game/DepthBands.h"
#include "game/DigHost.h"
#include "game/DrillerRules.h"
#include "game/GroundManager.h"
#include "game/Motion.h"
#include "game/TileData.h"

using Pebblekit::Coordinates;

namespace {
// Step and HitTile branch on these codes, and HitTile's file has its own copy of kDown, so the
// values must stay equal.
constexpr int kDown = 1, kLeft = 2, kRight = 3;
constexpr int kKeysDown[] = {SDLK_DOWN, SDLK_s};
constexpr int kKeysLeft[] = {SDLK_LEFT, SDLK_a};
constexpr int kKeysRight[] = {SDLK_RIGHT, SDLK_d};

template <size_t N>
bool Held(const int (&keys)[N]) {
  for (int k : keys)
    if (engine::Input::GetKey(k)) return true;
  return false;
}
}  // namespace

void PlayerManager::Awake() { instance = this; }

// Cleared only while it still points here, so destroying an old driller can't wipe out a newer one
// that has already registered itself.
void PlayerManager::OnDestroy() {
  if (instance == this) instance = nullptr;
}

void PlayerManager::Start() {
  instance = this;
  isMove = true;
  visual_field = 1;
  orginal_scale = {0.8f, 0.8f, 0.8f};
  orginal12 = {1.2f, 1.2f, 1.2f};
  down_particle = node()->Find("down_particle");
  left_particle = node()->Find("left_particle");
  right_particle = node()->Find("right_particle");
  shadow = node()->Find("yingzi");
  returnup = node()->Find("returnup");
  return1 = node()->Find("return1");
  return2 = node()->Find("return2");
  s_p = node()->Find("s_p");
  const engine::Vec3 at = node()->position();
  // The home spot: the middle column, 0.4 above where the scene placed the node. A node placed at
  // y 1.0 gets home at 1.4, and Return3's landing uses the same spot.
  orginal = {0, at.y + 0.4f};
  // It stands where every dig brings it back from the first frame on, not 0.4 down in the grass.
  node()->SetPosition({orginal.x, orginal.y, at.z});
  player_pos = last_pos = {0, 0};
  ChangeRole();
  // A missing dust node gives a null renderer, which ChangeParticle skips.
  auto render = [](const engine::Ref<engine::Node>& n) {
    return n ? n->GetComponentInChildren<engine::SpriteRenderer>() : nullptr;
  };
  down_particle_render = render(down_particle);
  left_particle_render = render(left_particle);
  right_particle_render = render(right_particle);
  // Filled only when empty, so running Start on a list that already has pictures doesn't append
  // six more.
  if (particle_material_list.empty())
    for (int i = 0; i < 6; ++i) particle_material_list.push_back(engine::Sprites::Get("art/fx/dust_mat_" + std::to_string(i)));
  half_screen_width = static_cast<int32_t>(engine::Camera::kCanvasWidth * 0.5f);
}

// The old body goes first, and body_animation is cleared with it because it is a raw pointer into
// that body. When the template can't be loaded the driller stays without a body, so users of body
// and body_animation have to test them for null.
void PlayerManager::ChangeRole() {
  if (body) engine::Node::Destroy(body.get());
  body = nullptr;
  body_animation = nullptr;
  const std::string path = "Heros/hero" + std::to_string(DigHost::Get()->SelectedRole());
  auto tpl = engine::Resources::LoadTemplate(path);
  engine::Node* made = tpl ? tpl->Instantiate(node()) : nullptr;
  if (made == nullptr) {
    engine::Log::Error("PlayerManager: no body {}", path);
    return;
  }
  body = made;
  body_animation = made->GetComponent<engine::SkeletonAnimation>();
}

void PlayerManager::SetTimings(StepTimings t) {
  non_stone_time = t.non_stone_time;
  first_stone_time = t.first_stone_time;
  second_stone_time = t.second_stone_time;
}

void PlayerManager::PlayClip(const std::string& name, bool loop) {
  if (body_animation) body_animation->Play(name, loop);
}

void PlayerManager::SetBodyOrder(int order) {
  if (body_animation) body_animation->SetDrawOrderBase(order);
}

// Every way of steering (drag, keys, held directions) goes through this one gate: outside a
// running dig, on the home screen or during the pre-dig wheel, a held key must not step the
// driller, break a tile or spend oil.
bool PlayerManager::TakesSteering() const { return DigHost::Get()->IsOnDig(); }

void PlayerManager::Update() {
  if (!TakesSteering()) return;
  ReadDrag();
  ReadKeys();
  // A step started by ReadDrag has already closed isMove, so a held direction can't start a second
  // one in the same frame.
  if (!isMove || isAuto) return;
  if (isDown) {
    MoveToDown();
  } else if (isLeft) {
    // At the edge the flag is dropped. ReadKeys reacts only to changes, so a key still held there
    // does nothing more until it is released and pressed again. With visual_field 1 the columns
    // are -1, 0 and 1.
    if (player_pos.x > -visual_field) MoveToLeft();
    else isLeft = false;
  } else if (isRight) {
    if (player_pos.x < visual_field) MoveToRight();
    else isRight = false;
  }
}

void PlayerManager::ReadDrag() {
  // While a step runs, or with more than one finger down, the drag reader gets no input and keeps
  // its last state.
  if (!isMove || engine::Input::touchCount() != 1) return;
  const engine::Touch t = engine::Input::GetTouch(0);
  if (engine::Input::IsPointerOverUI(t.position)) return;
  if (t.phase == engine::TouchPhase::BEGAN) {
    drag_.Begin(t.position);
  } else if (t.phase == engine::TouchPhase::MOVED) {
    const DragReader::Step step = drag_.Move(t.position, player_pos.x, visual_field);
    angleY = drag_.angleY;
    angleX = drag_.angleX;
    if (step == DragReader::Step::DOWN) MoveToDown();
    else if (step == DragReader::Step::RIGHT) MoveToRight();
    else if (step == DragReader::Step::LEFT) MoveToLeft();
  }
  mousePos = {drag_.mousePos.x, drag_.mousePos.y, 0};
}

// The keys hold the pad's buttons like a finger would, without the one-finger rule.
void PlayerManager::ReadKeys() {
  const bool now[3] = {Held(kKeysDown), Held(kKeysLeft), Held(kKeysRight)};
  for (int i = 0; i < 3; ++i) {
    // Only a press or a release passes. Otherwise an idle keyboard would clear, every frame, the
    // flags that a finger on the pad has set.
    if (now[i] == keys_held_[i]) continue;
    keys_held_[i] = now[i];
    switch (i) {
      case 0:
        if (!now[i]) {
          OnDownExit();
          break;
        }
        // Sets the flags itself because OnDownEnter returns early unless exactly one finger
        // touches the screen.
        isDown = true;
        isLeft = isRight = false;
        if (auto* b = DigHost::Get()->PanelNode(GameDisplay::Part::BTN_DOWN)) b->SetLocalScale(engine::Vec3::One());
        break;
      case 1:
        if (now[i]) OnLeftEnter();
        else OnLeftExit();
        break;
      default:
        if (now[i]) OnRightEnter();
        else OnRightExit();
        break;
    }
  }
}

void PlayerManager::OnDownEnter() {
  if (engine::Input::touchCount() != 1) return;
  isDown = true;
  isLeft = isRight = false;
  if (auto* b = DigHost::Get()->PanelNode(GameDisplay::Part::BTN_DOWN)) b->SetLocalScale(engine::Vec3::One());
}

// A release clears only its own flag, so letting go of one direction doesn't stop another pressed
// later. The button returns to 1.2, its size at rest; while pressed it is 1.
void PlayerManager::OnDownExit() {
  isDown = false;
  if (auto* b = DigHost::Get()->PanelNode(GameDisplay::Part::BTN_DOWN)) b->SetLocalScale(orginal12);
}

void PlayerManager::OnLeftEnter() {
  isDown = false;
  isLeft = true;
  isRight = false;
  if (auto* b = DigHost::Get()->PanelNode(GameDisplay::Part::BTN_LEFT)) b->SetLocalScale(engine::Vec3::One());
}

void PlayerManager::OnLeftExit() {
  isLeft = false;
  if (auto* b = DigHost::Get()->PanelNode(GameDisplay::Part::BTN_LEFT)) b->SetLocalScale(orginal12);
}

void PlayerManager::OnRightEnter() {
  isDown = false;
  isLeft = false;
  isRight = true;
  if (auto* b = DigHost::Get()->PanelNode(GameDisplay::Part::BTN_RIGHT)) b->SetLocalScale(engine::Vec3::One());
}

void PlayerManager::OnRightExit() {
  isRight = false;
  if (auto* b = DigHost::Get()->PanelNode(GameDisplay::Part::BTN_RIGHT)) b->SetLocalScale(orginal12);
}

// Also on the frame a step ends (the driller idle again): the camera takes the step's last
// bit of motion then instead of jumping by it when the next step starts.
void PlayerManager::LateUpdate() {
  if (DigHost::Get()->IsOnDig()) FollowCamera();
}

void PlayerManager::FollowCamera() {
  engine::Camera* cam = engine::Camera::main();
  if (cam == nullptr) return;
  const engine::Vec3 at = node()->position();
  // The camera follows in depth only and stays on column 0, looking 2.6 below the driller, so more
  // of the ground ahead is in view. Sideways it is the gauge that follows.
  cam->node()->SetPosition({0, at.y - 2.6f, -5});
  if (engine::Node* gauge = DigHost::Get()->PanelNode(GameDisplay::Part::GAME_PROCESS)) {
    engine::Vec3 p = gauge->localPosition();
    // In the panel's layout units, which a wide window shrinks onto the canvas.
    p.x = (cam->WorldToScreen(at).x - half_screen_width) * 0.75f / engine::Canvas::LayoutScale();
    gauge->SetLocalPosition(p);
  }
}

void PlayerManager::MoveToDown() {
  if (Step({0, 1}, down_particle.get(), {0, 2.6f, 0}, "02", "03", kDown)) {
    if (GroundManager::instance) GroundManager::instance->OnCreateGround();
    DigHost::Get()->SetDepthProcess(player_pos.y);
  }
}

void PlayerManager::MoveToLeft() { Step({-1, 0}, left_particle.get(), {2.2f, 0, 0}, "05", "05", kLeft); }

void PlayerManager::MoveToRight() { Step({1, 0}, right_particle.get(), {-2.2f, 0, 0}, "05", "05", kRight); }

// Returns true once the step has started, not when it is over.
bool PlayerManager::Step(Coordinates delta, engine::Node* particle, engine::Vec3 offset, const char* drill_clip,
                         const char* move_clip, int dir) {
  // isAuto passes even while isMove is false, which GoldenRush relies on when it calls AutoDown
  // without reopening isMove. isTeach stops both kinds of step.
  if ((!isMove && !isAuto) || isTeach) return false;
  // Checked here as well as in Update, since drags and the automatic descent call the MoveTo
  // methods directly.
  if (dir == kLeft && player_pos.x <= -visual_field) return false;
  if (dir == kRight && player_pos.x >= visual_field) return false;
  isMove = false;
  if (!isAuto) DigHost::Get()->OnVibrate(50);
  // Kept so that MoveFunction can put the driller back when the tile holds.
  last_pos = player_pos;
  player_pos = {player_pos.x + delta.x, player_pos.y + delta.y};
  StartCoroutine(MoveFunction(particle, offset, drill_clip, move_clip, dir));
  return true;
}

engine::Routine PlayerManager::Glide(engine::Vec3 to, float seconds) {
  engine::Ref<engine::Node> self = node();
  engine::Routine move = Motion::Move(self, to, seconds);
  co_await move;
}

// Sets isLucky but doesn't clear it, so one hit is enough whatever the oil does later in the dig.
void PlayerManager::CheckLuck() {
  if (DrillerRules::MakesLucky(DigHost::Get()->LineLengthLevel(), CURRENT_OIL)) isLucky = true;
}

// Every step end, a bounce or a glide through an empty cell included: a blast may have taken
// the last room during a step that collected nothing itself.
void PlayerManager::StepEnded() {
  // Tested with <= because the room can drop below zero: with 1 left, a blast takes it to 0 and
  // the find in the drilled tile to -1. After GameOver isMove stays false, which keeps the driller
  // still until Revive.
  if (CURRENT_OIL <= 0 || CURRENT_WEIGHT <= 0) {
    GameOver();
    return;
  }
  isMove = true;
  if (isAuto) AutoDown();
}

// The names are taken by value because the coroutine outlives Step's call; references to the
// temporary strings would dangle after the first wait.
engine::Routine PlayerManager::MoveFunction(engine::Node* particle, engine::Vec3 offset, std::string anim_1_name,
                                            std::string anim_2_name, int dir) {
  // Each step costs one oil at its start, also into an empty cell or against a tile that holds. A
  // tile with hp 3 takes three steps, and so three oil, to break.
  CURRENT_OIL -= 1;
  ChangeParticle();
  isMove = false;
  // Lets MoveToDown finish first, so its OnCreateGround has run before the tile is looked up
  // below.
  co_await engine::EndOfFrame();
  if (body_animation) body_animation->SetMirror(dir == kRight);
  const engine::Vec3 next = GroundManager::GetPlayerPos(player_pos);
  engine::Ref<TileData> td = GroundManager::instance ? GroundManager::instance->JudgeGroundTitle(player_pos) : nullptr;
  if (!td) {
    ShowGameProcess();
    PlayClip(anim_2_name);
    CheckLuck();
    engine::Routine into = Glide(next, non_stone_time);
    co_await into;
    PlayClip("01");
    StepEnded();
    co_return;
  }
  DigHost::Get()->PlayAudio("zuan02");
  PlayClip(anim_1_name);
  co_await engine::Wait(0.2f);
  PlayClip(anim_2_name);
  engine::Ref<engine::Node> dust = particle;
  if (dust) dust->SetActive(true);
  CheckLuck();
  engine::Routine approach = Glide(next + offset, first_stone_time);
  co_await approach;
  // Tested again because the tile may have gone during the waits since the lookup.
  if (td && HitTile(td.get(), dust.get(), dir, next)) {
    // Set back before the glide so that StepEnded and AutoDown start from the cell the driller
    // really returns to.
    player_pos = last_pos;
    engine::Routine back = Glide(GroundManager::GetPlayerPos(last_pos), first_stone_time);
    co_await back;
    StepEnded();
    co_return;
  }
  // When the tile vanished during the approach, HitTile didn't run, so the dust it would have
  // switched off is switched off here.
  if (!td && dust) dust->SetActive(false);
  ShowGameProcess();
  engine::Routine through = Glide(next, second_stone_time);
  co_await through;
  if (golden_rush_) co_return;  // the rush frees the driller when its third row has turned
  StepEnded();
}

// An index outside the list leaves the pictures as they are. All three directions share one
// picture.
void PlayerManager::ChangeParticle(int index) {
  if (index < 0 || index >= static_cast<int>(particle_material_list.size())) return;
  for (engine::SpriteRenderer* r : {down_particle_render, left_particle_render, right_particle_render})
    if (r) r->SetSprite(particle_material_list[index]);
}

void PlayerManager::ChangeParticle() {
  const DepthBands::ParticleSpec particles = DepthBands::ParticleFor(player_pos.y);
  // Works only when the band changes, so StartGame has to reset particle_index, the picture and
  // stone_particle together.
  if (particles.material == particle_index) return;
  particle_index = particles.material;
  ChangeParticle(particles.material);
  stone_particle = particles.stone_particle;
}

void PlayerManager::ShowGameProcess() {
  DigHost::Get()->SetGameProcessTexts(std::to_string(CURRENT_OIL), DrillerRules::WeightText(CURRENT_WEIGHT, GAME_WEIGHT));
  CheckLowOil();
}

void PlayerManager::CheckLowOil() {
  const bool low = DrillerRules::OilLow(CURRENT_OIL, GAME_OIL);
  // The host is told only when the state flips. A refill by Revive or a rush can end the pulse,
  // but low_oil_warned_ stays set until the next StartGame, so a second drop pulses without the
  // sound.
  if (low == low_oil_shown_) return;
  low_oil_shown_ = low;
  DigHost& host = *DigHost::Get();
  host.ShowLowOil(low);
  if (low && !low_oil_warned_) {
    low_oil_warned_ = true;
    host.PlayAudio("oil_low");
  }
}
