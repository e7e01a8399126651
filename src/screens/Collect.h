#pragma once

namespace engine {
class Image;
class Node;
class Text;
}  // namespace engine

// One row of an album page: its two cards. The right card is absent on the last row of an odd
// item count.
struct Collect {
  engine::Node* left = nullptr;
  engine::Image* left_icon = nullptr;
  engine::Text* left_name = nullptr;
  engine::Node* left_new = nullptr;
  engine::Node* right = nullptr;
  engine::Image* right_icon = nullptr;
  engine::Text* right_name = nullptr;
  engine::Node* right_new = nullptr;
};
