// Banner slots: a banner loads at its first show and is only made visible again by later shows;
// the full-screen ads can hide the showing banners and bring them back when they go.
#include <algorithm>
#include <charconv>

#include "engine/engine.hpp"
#include "game/ads/admob_manager.hpp"

namespace game {
namespace {

using vr::ads::AdPosition;
using vr::ads::AdSize;

// Only these three positions count as top; every other value, such as a bottom one, gives false,
// so HideActiveBannersForAppOpen leaves that banner visible.
bool topAnchored(AdPosition position) {
    return position == AdPosition::Top || position == AdPosition::TopLeft ||
           position == AdPosition::TopRight;
}

/// The shortest text that reads back as the same float: 50 as "50", 62.5 as "62.5".
std::string floatText(float value) {
    // to_chars writes no terminating zero, so the string is built from the range that ends at
    // result.ptr. The shortest form of a float fits well within 32 characters.
    char buffer[32];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

}  // namespace

// Works the size out again on each call and overwrites cachedAdSize, so a changed adSize takes
// effect at the slot's next RequestBanner and not on a view that already exists.
AdSize AdmobManager::_bannerAd::_AdSize() {
    switch (adSize) {
        case BannerAdSize::MediumRectangle:
            cachedAdSize = AdSize::mediumRectangle();
            break;
        case BannerAdSize::IABBanner:
            cachedAdSize = AdSize::fullBanner();
            break;
        case BannerAdSize::Leaderboard:
            cachedAdSize = AdSize::leaderboard();
            break;
        case BannerAdSize::adaptiveSize:
            cachedAdSize = AdSize::anchoredAdaptive(AdSize::kFullWidth);
            break;
        case BannerAdSize::adaptiveCustomSize_500:
            cachedAdSize = AdSize::anchoredAdaptive(500);
            break;
        // A collapsible banner has the standard size; what sets it apart is the extra that
        // RequestBanner adds to its request.
        case BannerAdSize::Banner:
        case BannerAdSize::collapsible:
        default:  // an authored value outside the enumeration gets the standard size
            cachedAdSize = AdSize::banner();
            break;
    }
    return cachedAdSize;
}

// Preparation -----------------------------------------------------------------------------------

void AdmobManager::Start_Banner() {
    // The identifier array must have its full length first: both identifier functions loop over
    // its present size and would fill nothing in an empty one.
    _BannerAdId.assign(_BannerAdUnit.size(), std::string());
    if (_TestMode)
        InitializeTestBannerAdIds();
    else
        InitializeRealBannerAdIds();
    InitializeBannerViews();
}

void AdmobManager::InitializeTestBannerAdIds() {
    for (auto& id : _BannerAdId) id = "ca-app-pub-3940256099942544/6300978111";
}

void AdmobManager::InitializeRealBannerAdIds() {
    for (std::size_t i = 0; i < _BannerAdId.size(); ++i)
        _BannerAdId[i] = trimmedAdUnitId(_BannerAdUnit[i].ANDROID);
}

// Makes the per-slot arrays parallel to _BannerAdUnit, with no view and all flags false. Nothing
// is requested here; the first Show_BannerAd of a slot does that.
void AdmobManager::InitializeBannerViews() {
    const std::size_t n = _BannerAdUnit.size();
    _bannerViews.assign(n, nullptr);
    _bannerLoaded.assign(n, false);
    _bannerShowing.assign(n, false);
    _bannerShowingForAllADs.assign(n, false);
}

// Takes the shortest of the parallel arrays, so an index below the result is valid in all of them.
// With three units but the other arrays still empty the count is 0, and every index is refused.
std::size_t AdmobManager::bannerSlotCount() const {
    // The slot arrays exist only once the start-up has prepared them.
    return std::min({_BannerAdUnit.size(), _BannerAdId.size(), _bannerViews.size(),
                     _bannerLoaded.size(), _bannerShowing.size(), _bannerShowingForAllADs.size()});
}

// True means the index may be used in every slot array. With two slots, 1 passes, while 2 and -1
// write the status line and give false.
bool AdmobManager::bannerSlot(int index) {
    if (index >= 0 && static_cast<std::size_t>(index) < bannerSlotCount()) return true;
    PrintStatus("Banner Ad " + std::to_string(index) + " is Out of bound", false);
    return false;
}

// Loading ---------------------------------------------------------------------------------------

std::shared_ptr<vr::ads::BannerView> AdmobManager::RequestBanner(int index) {
    // The index is not checked here, so the caller must have passed it through bannerSlot first.
    const auto slot = static_cast<std::size_t>(index);
    // A view can still be here after a failed load, or when a banner was hidden and shown again
    // while loading. It is destroyed before its replacement is made, so the slot never holds two.
    if (_bannerViews[slot]) {
        _bannerViews[slot]->destroy();
        _bannerViews[slot].reset();
    }
    _bannerAd& unit = _BannerAdUnit[slot];
    auto view =
        vr::ads::BannerView::create(engine(), _BannerAdId[slot], unit._AdSize(), unit._AdPosition);
    view->setTag(std::to_string(index));
    _bannerViews[slot] = view;
    vr::ads::AdRequest request = CreateAdRequest();
    // The extra names the edge the banner collapses towards, so only exact Top and Bottom get it;
    // a collapsible unit at TopLeft, for instance, goes out as an ordinary request.
    if (unit.adSize == _bannerAd::BannerAdSize::collapsible) {
        if (unit._AdPosition == AdPosition::Top)
            request.addExtra("collapsible", "top");
        else if (unit._AdPosition == AdPosition::Bottom)
            request.addExtra("collapsible", "bottom");
    }
    view->load(request);
    // The outcome comes at a later frame, so subscribing after the load misses nothing.
    view->onLoaded = alive([index](AdmobManager& m) { m.OnBannerAdLoaded(index); });
    // The handlers capture the slot index rather than the view; a view whose own handler held a
    // shared pointer to it would keep itself alive.
    view->onLoadFailed = alive([index](AdmobManager& m, const vr::ads::AdError& error) {
        m.OnBannerAdLoadFailed(error, index);
    });
    return view;
}

void AdmobManager::OnBannerAdLoaded(int index) {
    if (!bannerSlot(index)) return;
    const auto slot = static_cast<std::size_t>(index);
    _bannerLoaded[slot] = true;
    if (!_bannerShowing[slot]) Hide_BannerAd(index);  // hidden while it was loading
    const auto& view = _bannerViews[slot];
    std::string response;
    if (view && view->responseInfo()) response = view->responseInfo()->text();
    PrintStatus("Banner view loaded an ad with response : " + response, false);
    // Without a view both measures are 0 and the line reads "Ad Height: 0, width: 0".
    const float height = view ? view->heightInPixels() : 0.0f;
    const float width = view ? view->widthInPixels() : 0.0f;
    PrintStatus("Ad Height: " + floatText(height) + ", width: " + floatText(width), false);
}

void AdmobManager::OnBannerAdLoadFailed(const vr::ads::AdError& error, int index) {
    if (!bannerSlot(index)) return;
    // Still wanted: the next try comes with a hide and a later show.
    _bannerLoaded[static_cast<std::size_t>(index)] = false;
    PrintStatus("_bannerViews " + std::to_string(index) +
                    " Banner ad failed to load with error: " + error.text(),
                false);
}

// Show, hide, destroy ---------------------------------------------------------------------------

void AdmobManager::Show_BannerAd(int index) {
    if (lowRam) return;
    if (!bannerSlot(index)) return;
    const auto slot = static_cast<std::size_t>(index);
    // Also true while the slot's ad is still loading, so repeated shows send no second request. A
    // failed load leaves the flag set too, which is why a hide has to come before the next try.
    if (_bannerShowing[slot]) return;
    // Set before the request, because OnBannerAdLoaded hides a banner whose flag is false when its
    // ad arrives.
    _bannerShowing[slot] = true;
    if (_bannerLoaded[slot]) {
        if (_bannerViews[slot]) _bannerViews[slot]->show();
        return;
    }
    _bannerViews[slot] = RequestBanner(index);  // visible once its ad arrives
}

// Keeps the view and its loaded flag, so a later show of a loaded banner only makes it visible
// again without a new request.
void AdmobManager::Hide_BannerAd(int index) {
    if (!bannerSlot(index)) return;
    const auto slot = static_cast<std::size_t>(index);
    _bannerShowing[slot] = false;
    // A hide asked for while a full-screen ad has the slot hidden holds after that ad too.
    _bannerShowingForAllADs[slot] = false;
    if (_bannerViews[slot]) _bannerViews[slot]->hide();
}

// Unlike a hide, this clears the loaded flag and drops the view, so the next show requests a new
// ad.
void AdmobManager::Destroy_BannerAd(int index) {
    if (!bannerSlot(index)) return;
    const auto slot = static_cast<std::size_t>(index);
    if (_bannerViews[slot]) _bannerViews[slot]->destroy();
    _bannerViews[slot].reset();
    _bannerLoaded[slot] = false;
    _bannerShowing[slot] = false;
    _bannerShowingForAllADs[slot] = false;
    PrintStatus("_Banner Destroy Called", false);
}

// Around full-screen ads ------------------------------------------------------------------------

void AdmobManager::HideActiveBanners() {
    if (!HideBannerWhenShowingFullScreenAd) return;
    for (std::size_t i = 0, n = bannerSlotCount(); i < n; ++i) {
        if (!_bannerViews[i] || !_bannerShowing[i]) continue;
        // Hides the view directly, since Hide_BannerAd would clear the mark that ShowActiveBanners
        // needs. A second call before the return finds _bannerShowing false and leaves the mark as
        // it is.
        _bannerViews[i]->hide();
        _bannerShowing[i] = false;
        _bannerShowingForAllADs[i] = true;
    }
}

void AdmobManager::ShowActiveBanners() {
    if (!HideBannerWhenShowingFullScreenAd) return;
    for (std::size_t i = 0, n = bannerSlotCount(); i < n; ++i) {
        // Only marked slots come back. If slot 0 was showing and slot 1 was hidden by the game,
        // only slot 0 was marked, so slot 1 stays hidden.
        if (!_bannerViews[i] || !_bannerShowingForAllADs[i]) continue;
        _bannerViews[i]->show();
        _bannerShowing[i] = true;
        _bannerShowingForAllADs[i] = false;
    }
}

void AdmobManager::HideActiveBannersForAppOpen() {
    // This pair works only while the general setting is off, and HideActiveBanners only while it
    // is on, so one call to each never handles a slot twice. Both use the same marks.
    if (HideBannerWhenShowingFullScreenAd) return;
    for (std::size_t i = 0, n = bannerSlotCount(); i < n; ++i) {
        if (!_bannerViews[i] || !_bannerShowing[i] || !HideTopBannersWhenShowingAppOpen ||
            !topAnchored(_BannerAdUnit[i]._AdPosition))
            continue;
        _bannerViews[i]->hide();
        _bannerShowing[i] = false;
        _bannerShowingForAllADs[i] = true;
    }
}

void AdmobManager::ShowActiveBannersForAppOpen() {
    // Position needs no check here, as the hiding half marks top banners only. Both settings must
    // keep their values between hide and show; otherwise this returns early and the marks stay
    // set.
    if (HideBannerWhenShowingFullScreenAd || !HideTopBannersWhenShowingAppOpen) return;
    for (std::size_t i = 0, n = bannerSlotCount(); i < n; ++i) {
        if (!_bannerViews[i] || !_bannerShowingForAllADs[i]) continue;
        _bannerViews[i]->show();
        _bannerShowing[i] = true;
        _bannerShowingForAllADs[i] = false;
    }
}

}  // namespace game
