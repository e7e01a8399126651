#include "game/ObRotate.h"

#include <cmath>

#include "engine/Time.h"

void ObRotate::Start() { speed = {0, 0, -400}; }

void ObRotate::Update() {
  // Twice the speed: the turn is about the world axes, which for z in 2D is the local axis.
  engine::Vec3 r = node()->localEulerAngles();
  r.z = std::fmod(r.z + 2 * speed.z * engine::Time::deltaTime(), 360.f);
  node()->SetLocalEulerAngles(r);
}
