// The driller's dig start, revive and the teleport back to the surface.
#include "data/LifetimeStats.h"
#include "engine/render/Camera.h"
#include "game/DigHost.h"
#include "game/DrillerRules.h"
#include "game/Motion.h"
#include "game/PlayerManager.h"

namespace {
constexpr float kPadTime = 0.4f;
constexpr float kPadDrop = 570.f;
}  // namespace

void PlayerManager::StartGame() {
  DigHost& host = *DigHost::Get();
  CURRENT_OIL = host.GetOil();
  CURRENT_WEIGHT = host.GetWeight();
  // The bonus comes before the GAME_ totals are stored, and those before ShowGameProcess, which
  // measures low oil and the weight text against them.
  JudgeStartSkill();
  GAME_OIL = CURRENT_OIL;
  GAME_WEIGHT = CURRENT_WEIGHT;
  low_oil_warned_ = false;
  ShowGameProcess();
  isGetBox = false;
  half_length = DrillerRules::HalfLength(CURRENT_OIL);
  normal_list.clear();
  rare_list.clear();
  particle_index = 0;
  ChangeParticle(0);
  auto_count = 0;
  rare_process = 0;
  stone_particle = "stone_particle_1";
  // Allows one revive per dig; GameOver uses it up.
  isCanRevive = host.LineLengthLevel() >= 5;
  if (shadow) shadow->SetActive(false);
  if (isAuto || isSprint) SetTimings(StepTimings::Fast());
  if (isSprint) {
    // Held closed until SprintRoutine ends, so no step can start during the delay or the sprint.
    isMove = false;
    PlayClip("02");
    Invoke(0.2f, [this] { StartSprite(); });
    return;
  }
  if (!isAuto) {
    // The pad is still sliding in when the first step down starts below. TeachCheck runs after the
    // slide, so the isTeach it may set holds back only later steps.
    MovePad(0, [this] { TeachCheck(); });
    isSprint = false;
    SetTimings(StepTimings::Manual());
  }
  isMove = true;
  MoveToDown();
}

void PlayerManager::MovePad(float y_offset, std::function<void()> done) {
  DigHost& host = *DigHost::Get();
  engine::Node* pad = host.PanelNode(GameDisplay::Part::BTN_DIR);
  if (pad == nullptr) {
    // Without a pad the callback runs at once, so what waits on it still happens.
    if (done) done();
    return;
  }
  engine::Vec3 to = pad->localPosition();
  // Measured from the pad's original place, not its current one, so repeated calls don't add up: 0
  // shows the pad and -570 lowers it.
  to.y = host.DirButtonOriginalPos().y + y_offset;
  Motion::Start(pad, Motion::LocalMove(pad, to, kPadTime), std::move(done));
}

void PlayerManager::TeachCheck() {
  DigHost& host = *DigHost::Get();
  const int stage = host.TeachProcess();
  if (stage == 3) {
    host.FinishATeach();
    return;
  }
  if (stage != 0) return;
  // Blocks Step until the card has slid in for 2 seconds and the close button has grown for 0.3.
  // Each way out has to clear it again, or the driller could not move.
  isTeach = true;
  engine::Node* card = host.PanelNode(GameDisplay::Part::TEACH1);
  engine::Node* close = host.PanelNode(GameDisplay::Part::TEACH1_CLOSE);
  if (card == nullptr) {
    isTeach = false;
    return;
  }
  card->SetActive(true);
  engine::Vec3 to = card->localPosition();
  to.y = 0;
  engine::Ref<engine::Node> close_ref = close;
  Motion::Start(card, Motion::LocalMove(card, to, 2.f), [this, close_ref] {
    auto finish = [this] {
      DigHost::Get()->SetTeachClickable(true);
      isTeach = false;
    };
    if (close_ref) Motion::Start(close_ref.get(), Motion::Scale(close_ref, engine::Vec3::One(), 0.3f), finish);
    else finish();
  });
}

void PlayerManager::GameOver() {
  DigHost& host = *DigHost::Get();
  if (isCanRevive) {
    // Cleared before asking, so when NoneRevive calls GameOver again it passes this point and ends
    // the dig.
    isCanRevive = false;
    host.ShowRevive();
    return;
  }
  // The depth has to be reported before the callback below resets player_pos to the surface.
  host.SetDepth(player_pos.y);
  host.GameOver();
  if (return1) return1->SetActive(true);
  host.PlayAudio("teleport");
  MovePad(-kPadDrop);
  if (engine::Node* gauge = host.PanelNode(GameDisplay::Part::GAME_PROCESS)) gauge->SetActive(false);
  if (!body) return;
  Motion::Start(node(), Motion::Scale(body, {1, 0, 1}, 0.2f), [this] {
    player_pos = {0, 0};
    SetBodyOrder(5001);
  });
  // The rest follows when the "return1" effect has played (return1::PlayerCallReturn).
}

void PlayerManager::Return2() {
  if (return1) return1->SetActive(false);
  if (returnup) returnup->SetActive(true);
  const engine::Vec3 at = node()->position();
  Motion::Start(node(), Motion::Move(node(), {at.x, 20, at.z}, 1.f));
  engine::Camera* cam = engine::Camera::main();
  auto arrived = [this] {
    if (returnup) returnup->SetActive(false);
    if (return2) return2->SetActive(true);
    DigHost::Get()->PlayAudio("teleport");
    node()->SetPosition({orginal.x, orginal.y, node()->position().z});
    Return3();
  };
  if (cam == nullptr) {
    // Waits as long as the camera's move would take, so the landing comes at the same moment
    // without a camera.
    Invoke(1.f, arrived);
    return;
  }
  Motion::Start(node(), Motion::Move(cam->node(), {0, 0, -5}, 1.f), arrived);
}

void PlayerManager::Return3() {
  DigHost& host = *DigHost::Get();
  auto landed = [this] {
    DigHost& h = *DigHost::Get();
    if (return2) return2->SetActive(false);
    if (shadow) shadow->SetActive(true);
    SetBodyOrder(15000);
    if (isGetBox) h.ShowBoxPanel();
    else CalcGold();
  };
  // Brings the body back from the flat scale GameOver left it at. The result is shown only after
  // this, while the camera size changes alongside.
  if (body) Motion::Start(node(), Motion::Scale(body, orginal_scale, 0.2f), landed);
  else landed();
  if (engine::Camera* cam = engine::Camera::main())
    Motion::Start(node(), Motion::CameraSize(cam, host.ScreenSize() - 2, 1.f));
}

void PlayerManager::Revive() {
  LifetimeStats::CountRevive();
  // StepEnded left isMove false when the dig stopped. An automatic dig also needs the AutoDown
  // below, since its chain of steps was broken.
  isMove = true;
  DigHost::Get()->PlayAudio("supply");
  const DrillerRules::Load l = DrillerRules::Revive(GAME_OIL, GAME_WEIGHT);
  CURRENT_OIL = l.oil;
  CURRENT_WEIGHT = l.weight;
  ShowGameProcess();
  if (isAuto) AutoDown();
}

void PlayerManager::NoneRevive() { GameOver(); }

void PlayerManager::CalcGold() { DigHost::Get()->CalcGold(normal_list, rare_list); }
