#pragma once

namespace Pebblekit {

// The game camera's two orthographic sizes for a screen: close (a 5.4-unit wide view, scaled
// to the screen's aspect) and far (the close one with 6.4/9.6 of it added for the lottery).
struct CameraSizes {
  // The close size of the 9:16 screen the game was laid out on (1920 / 1080 x 5.4).
  static constexpr float kReferenceClose = 9.6f;
  // After the logo drop the camera lands this much closer than the close view.
  static constexpr float kLandingCloser = 2.f;

  float close = 0;
  float far = 0;

  static CameraSizes For(float width_px, float height_px) {
    CameraSizes s;
    s.close = height_px / width_px * 5.4f;
    s.far = s.close + s.close / kReferenceClose * 6.4f;
    return s;
  }
};

}  // namespace Pebblekit
