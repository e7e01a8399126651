/*
 * Fills, opens and closes the album's detail card and pays an item's first-find award.
 * ShowContentPanel records the chosen item and sets can_get, which decides between the claim and
 * collected looks and guards both ways of paying. A claim, plain or multiplied after a video,
 * changes the coins and marks the item inside one commit, then goes to PaidClose. Leaving without
 * a claim goes through HideContentPanel. Both end in CloseContent, which clears isShowContent
 * after the shrink so that the page can scroll again.
 */
#include <string>

#include "data/ExtraWords.h"
#include "data/ItemIds.h"
#include "data/GameLanguage.h"
#include "data/LoadConfigData.h"
#include "data/PlayerDataManager.h"
#include "engine/Log.h"
#include "engine/Routine.h"
#include "engine/Tween.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "framework/NodeTools.h"
#include "screens/ItemCues.h"
#include "screens/CollectionPanel.h"
#include "services/SDKManager.h"

using PD = PlayerDataManager;

using Pebblekit::SetShown;

namespace {

constexpr int32_t kFirstNormal = ItemIds::kFirstNormal;
constexpr int32_t kRareOffset = ItemIds::kRareOffset;
constexpr int32_t kWordCollected = 84;
constexpr int32_t kWordClaim = 58;
constexpr float kEffectPop = 1.15f;

int64_t FirstPrice(const Config_Resources& row, bool rare) { return rare ? row.rare_first_price : row.normal_first_price; }

}  // namespace

void CollectionPanel::InitContent() {
  content_panel = node()->Find("content_panel");
  content_bg = node()->Find(content_bg_path_);
  if (content_panel == nullptr || content_bg == nullptr) {
    engine::Log::Error("CollectionPanel: no detail card \"{}\"", content_bg_path_);
    return;
  }
  // Starts at nothing, because opening the card grows it from zero scale.
  content_bg->SetLocalScale({0, 0, 0});
  item_name = BindText(content_bg, "name");
  item_content = BindText(content_bg, "content");
  item_price = BindText(content_bg, "award");
  item_icon = BindImage(content_bg, "icon");
  get_coin_effect = content_bg->Find("icon/get_coin_effect");
  item_mutiple = BindText(content_bg, "btn_multiple_get/get/Text");
  get_label_ = content_bg->Find("btn_multiple_get/get");
  allready_collected = BindText(content_bg, "btn_multiple_get/allready", GameLanguage::GetWords(kWordCollected));
  normal_get = BindText(content_bg, "btn_get/Text", GameLanguage::GetWords(kWordClaim));
  btn_get_ = content_bg->Find("btn_get");
  award_icon = content_bg->Find("award/icon");
  btn_multiple_get = BindButton(content_bg, "btn_multiple_get", [this] { OnMultipleGetClick(); });
  BindButton(content_bg, "btn_get", [this] { OnGetClick(); });
  // Leaves the card with its award still waiting; a card of a new item has no other way out.
  if (content_bg->Find("btn_close")) BindButton(content_bg, "btn_close", [this] { HideContentPanel(); });
  allbert_said = BindText(content_panel, "allbert/Image/Text", "");
  SetShown(get_coin_effect, false);
  SetShown(content_panel, false);
}

bool CollectionPanel::ShowContentPanel(int32_t item_id, bool isRare) {
  OpenClick();
  current_is_rare = isRare;
  current_item_id = item_id;
  const std::vector<uint8_t>& list = isRare ? PD::rare_item_picture : PD::normal_item_picture;
  const int32_t index = item_id - kFirstNormal;
  // An id outside the list counts as state 0, and the card is then refused below. State 1 means
  // the award is waiting; a higher state shows as collected.
  const uint8_t s = index >= 0 && static_cast<size_t>(index) < list.size() ? list[static_cast<size_t>(index)] : 0;
  const Config_Resources* row = LoadConfigData::_Config_ResourcesManager.GetData(item_id);
  if (s == 0 || row == nullptr || content_bg == nullptr) return false;

  // A grow still pending from a card opened a moment ago must not reach this one.
  grow_.Stop();
  // Stopping grow_ cancels only a delayed start; a pop-in already running on the button has to be
  // killed as well.
  if (btn_get_) engine::tw::Kill(btn_get_);
  can_get = s == 1;
  SetShown(allready_collected ? allready_collected->node() : nullptr, !can_get);
  SetShown(get_label_, can_get);
  SetShown(item_price ? item_price->node() : nullptr, can_get);
  if (btn_get_) btn_get_->SetLocalScale({0, 0, 0});
  if (can_get && btn_get_) {
    // The button may be gone by the time the delay runs out, so the callback holds a reference it
    // can test.
    engine::Ref<engine::Node> target(btn_get_);
    grow_ = Invoke(kGrowDelay, [target] {
      if (target) engine::tw::PopIn(target.get(), engine::Vec3::One(), kOpenSeconds);
    });
  }
  if (btn_multiple_get)
    if (auto* image = btn_multiple_get->node()->GetComponent<engine::Image>())
      image->sprite = can_get ? button_video_ : button_done_;

  current_multiple = row->award_multiple;
  if (item_mutiple) item_mutiple->text = GameLanguage::Format(UNIT_ALBUM_MULTIPLE, {std::to_string(current_multiple)});
  const std::string award = "+" + std::to_string(FirstPrice(*row, isRare));
  if (item_price) item_price->text = award;
  if (item_icon) {
    // item_id is the normal id for both forms of an item; only the picture lookup adds the rare
    // offset.
    item_icon->sprite = PD::GetItemIcon(isRare ? item_id + kRareOffset : item_id);
    ItemCues::GoldenMark(item_icon->node(), isRare, {125, 125}, 80);
  }
  if (item_name) item_name->text = GameLanguage::GetWords(row->name);
  if (item_content) item_content->text = GameLanguage::GetWords(row->content);
  // The coin's place follows the text length: "+150" has four characters, so x is 4 * 20 + 30 =
  // 110.
  if (award_icon) award_icon->SetLocalPosition({AwardIconX(award), 0, 0});

  SetShown(get_coin_effect, false);
  SetShown(content_panel, true);
  // A shrink or pop-in still running on the card would fight the new one over its scale.
  engine::tw::Kill(content_bg);
  content_bg->SetLocalScale({0, 0, 0});
  engine::tw::PopIn(content_bg, engine::Vec3::One(), kOpenSeconds);
  isShowContent = true;
  // Update counts the speech steps from these, so each opening starts with no dots.
  timer = 0;
  count = 0;
  if (allbert_said) allbert_said->text = "";
  return true;
}

void CollectionPanel::OnMultipleGetClick() {
  // On a collected item this same button just closes the card.
  if (!can_get) {
    HideContentPanel();
    return;
  }
  const Config_Resources* row = LoadConfigData::_Config_ResourcesManager.GetData(current_item_id);
  if (SDKManager::instance == nullptr || row == nullptr) {
    OpenClick();
    return;
  }
  // What the video pays is fixed when it is asked for.
  const int64_t award = FirstPrice(*row, current_is_rare) * current_multiple;
  // Kept for the callback, which may run when a card with another id is open.
  const int32_t id = current_item_id;
  engine::Ref<CollectionPanel> self(this);
  SDKManager::instance->ShowVideoAd(
      "unlock",
      [self, award, id] {
        if (!self) return;
        // Pays nothing if the award was claimed while the video ran or if the open card now has
        // another id.
        if (!self->can_get || self->current_item_id != id) {
          self->OpenClick();
          return;
        }
        // Cleared before paying, so a repeated success callback stops at the test above.
        self->can_get = false;
        // Paid and marked paid in one commit.
        PD::Commit([&] {
          PD::ChangeCoin(award);
          self->GetCoin(id);
        });
        self->CloseClick();
        self->PaidClose(kPaidCloseSeconds);
      },
      [self] {
        if (self) self->OpenClick();
      });
}

void CollectionPanel::OnGetClick() {
  const Config_Resources* row = LoadConfigData::_Config_ResourcesManager.GetData(current_item_id);
  if (!can_get || row == nullptr) {
    OpenClick();
    return;
  }
  // Coins and album mark change together, as in the video path, but at the plain first price
  // without the multiple.
  PD::Commit([&] {
    PD::ChangeCoin(FirstPrice(*row, current_is_rare));
    GetCoin(current_item_id);
  });
  can_get = false;
  CloseClick();
  PaidClose(kPaidCloseSeconds);
}

void CollectionPanel::PaidClose(float seconds) {
  // The claim button may still be waiting for its delayed pop-in, which must not start while the
  // card closes.
  grow_.Stop();
  if (get_coin_effect) {
    get_coin_effect->SetActive(true);
    get_coin_effect->SetLocalScale({0.4f, 0.4f, 1});
    engine::tw::Kill(get_coin_effect);
    // Takes half of the closing time: with a close of 0.6 s the coin effect pops in over 0.3 s and
    // is at full size before the card is gone.
    engine::tw::PopIn(get_coin_effect, engine::Vec3{kEffectPop, kEffectPop, kEffectPop}, seconds * 0.5f)->SetEase(engine::Ease::OUT_BACK);
  }
  if (content_bg == nullptr) return;
  // Ends an opening pop-in that is still running, so that only the shrink drives the scale.
  engine::tw::Kill(content_bg);
  PlayChain(CloseContent(seconds, true));
}

void CollectionPanel::HideContentPanel() {
  grow_.Stop();
  OpenClick();
  if (content_bg == nullptr) return;
  engine::tw::Kill(content_bg);
  PlayChain(CloseContent(kOpenSeconds, false));
}

// The card shrinks away; after a claim the album takes taps again once it is gone.
engine::Routine CollectionPanel::CloseContent(float seconds, bool paid) {
  // The steps below wait for the shrink to finish. Until then isShowContent stays true and Update
  // does not scroll the page.
  co_await engine::tw::PopOut(content_bg, seconds);
  if (paid) {
    // Undoes the CloseClick made at the claim. HideContentPanel has already called OpenClick, so
    // the unpaid path skips this.
    OpenClick();
    SetShown(get_coin_effect, false);
  }
  SetShown(content_panel, false);
  isShowContent = false;
}
