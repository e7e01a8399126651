/*
 * Shows a message on a root canvas of its own and removes it again without help from the caller.
 * Show builds the nodes and adds the component last; Start then launches the Life routine, which
 * waits, fades the group and destroys the node.
 */
#include "platform/Toast.h"

#include "engine/Time.h"
#include "engine/World.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "platform/DesktopUi.h"

Toast* Toast::Show(const std::string& text) {
  engine::Node* root = DesktopUi::NewScreen("HostToast");
  if (root == nullptr) return nullptr;
  root->AddComponent<engine::CanvasGroup>()->blocksRaycasts = false;
  // Near the top, below a save notice's strip: the direction buttons at the bottom stay clear.
  engine::Node* back = DesktopUi::Box(root, "back", {0.5f, 1.f}, {0, -kFromTop}, {760, 110},
                                      engine::Color::FromHex("#23284ad8"));
  back->GetComponent<engine::Image>()->raycastTarget = false;
  DesktopUi::Label(back, "Text", {0.5f, 0.5f}, {0, 0}, {720, 100}, text, 40);
  return root->AddComponent<Toast>();
}

void Toast::Start() { StartCoroutine(Life()); }

engine::Routine Toast::Life() {
  // Of the 2 seconds, 1.5 are shown in full and 0.5 fade: 0.25 seconds into the fade, alpha is
  // 0.5.
  co_await engine::WaitRealtime(kSeconds * 0.75f);
  auto* group = node()->GetComponent<engine::CanvasGroup>();
  const float fade = kSeconds * 0.25f;
  for (float t = 0; t < fade; t += engine::Time::unscaledDeltaTime()) {
    if (group) group->alpha = 1.f - t / fade;
    co_await engine::NextFrame();
  }
  // Destroys the node this routine belongs to, so nothing may follow.
  engine::Node::Destroy(node());
}
