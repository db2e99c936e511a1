#include "game/ads/ads_controller.hpp"

namespace game {

// The facade is not placed in any scene yet, so Instance stays absent and these are never
// reached; the ad network manager fills them in.
void AdsController::ShowBannerAd_Admob(int) {}
void AdsController::HideBannerAd_Admob(int) {}
void AdsController::ShowInterstitialAd_Admob() {}

}  // namespace game
