// Full-screen slots: interstitial, rewarded and rewarded interstitial. A slot holds at most one
// loaded ad; a load first throws away what the slot holds, and a slot reloads itself when its ad
// closes or fails to open. The families share one implementation (FullScreenSlots) over a
// descriptor each, which names every way a family differs: its fields, its status lines, what
// a load error's line carries, where the reload falls around FullScreenAd_Closed and what a show
// of a missing slot does.
//
//   Descriptors       the three families
//   FullScreenSlots   preparation, load, load callback, close, show, destroy
//   Named operations  each family's operations, one line each
//   Slot questions    what the facade and its countdowns ask about a slot
#include <algorithm>

#include "engine/engine.hpp"
#include "game/ads/admob_manager.hpp"
#include "game/services/firebase_analytics_handler.hpp"

namespace game {
namespace {

constexpr std::string_view kLowRam = "LowRAM so returning without destroy banner";
constexpr std::string_view kBusy = "AnyFullScreenAdShowing == true";
// An ad on screen stays its slot's ad until it closes; the close reloads the slot.
constexpr std::string_view kNoReload = "it reloads when it closes";
constexpr std::string_view kNoDestroy = "it is not destroyed";

/// Where the slot's reload falls when its ad closes or fails to open.
enum class Reload { BeforeClosedIsRaised, AfterClosedIsRaised };
/// What a load error's status line carries.
enum class LoadErrorText { Full, MessageOnly };

/// One full-screen family. In its texts '#' stands for the slot index in decimal; an empty text
/// writes no line.
template <class AdType, class Unit>
struct FamilyDescriptor {
    using Ad = AdType;

    // The manager's fields that make up the family's slots.
    std::vector<Unit> AdmobManager::*units;
    std::vector<std::string> AdmobManager::*ids;
    std::vector<std::shared_ptr<Ad>> AdmobManager::*ads;
    bool AdmobManager::*showing;
    /// The ad-object array, as lines about its slots name it.
    std::string_view adsName;
    std::string_view testId;

    /// A slot in the "... is on screen, so ..." refusals.
    std::string_view slotName;
    std::string_view loadNoUnits;
    std::string_view loadOutOfBound;
    /// Followed by the error, as loadErrorText says.
    std::string_view loadFailed;
    LoadErrorText loadErrorText;
    std::string_view loadedNeither;
    /// The paid event's analytics parameter value, followed by the slot's identifier.
    std::string_view paidValue;
    std::string_view opened;
    std::string_view closed;
    /// Followed by the error's full text.
    std::string_view failedToOpen;
    Reload reload;

    /// Show and destroy without units.
    std::string_view noUnits;
    /// A show of an index outside the slots calls _failed, then asks for a load when this is
    /// set (the load refuses the index in its own way), then writes showOutOfBound.
    bool outOfBoundShowLoads;
    std::string_view showOutOfBound;
    /// After _failed and the reload of a slot that is not ready.
    std::string_view notReady;
    /// A shown ad's "Ad Action = Show" analytics parameter value, followed by the slot's
    /// identifier; empty: no event.
    std::string_view shownValue;
};

constexpr FamilyDescriptor<vr::ads::InterstitialAd, AdmobManager::_InterstitialAd> kInterstitial{
    .units = &AdmobManager::_InterstitialAdUnit,
    .ids = &AdmobManager::InterstitialAdId,
    .ads = &AdmobManager::_interstitialAd,
    .showing = &AdmobManager::isShowingInterstitial,
    .adsName = "_interstitialAd",
    .testId = "ca-app-pub-3940256099942544/1033173712",
    .slotName = "Interstitial ad #",
    .loadNoUnits = "",
    .loadOutOfBound = "_interstitialAd # is Out of bound",
    .loadFailed = "Interstitial ad # failed to load an ad with error : ",
    .loadErrorText = LoadErrorText::Full,
    .loadedNeither =
        "Unexpected error: Interstitial ad  # load event fired with null ad and null error.",
    .paidValue = ", Formate = AppOpen, _AppOpenAdUnit Id = ",
    .opened = "",
    .closed = "Interstitial ad # full screen content closed. ",
    .failedToOpen = "Interstitial ad # failed to open full screen content with error : ",
    .reload = Reload::BeforeClosedIsRaised,
    .noUnits = "_InterstitialAdUnit is Null",
    .outOfBoundShowLoads = false,
    .showOutOfBound = "Interstitial Ad # is Out of bound",
    .notReady = "Interstitial ad # is not ready yet.",
    .shownValue = "",
};

constexpr FamilyDescriptor<vr::ads::RewardedAd, AdmobManager::_RewardedAd> kRewarded{
    .units = &AdmobManager::_RewardedAdUnit,
    .ids = &AdmobManager::RewardedAdId,
    .ads = &AdmobManager::_rewardedAd,
    .showing = &AdmobManager::isShowingRewarded,
    .adsName = "_rewardedAd",
    .testId = "ca-app-pub-3940256099942544/5224354917",
    .slotName = "Rewarded ad #",
    .loadNoUnits = "_RewardedAdUnit is Null",
    .loadOutOfBound = "Rewarded Ad # is Out of bound",
    .loadFailed = "Rewarded ad failed to load an ad with error : ",
    .loadErrorText = LoadErrorText::Full,
    .loadedNeither = "Unexpected error: Rewarded load event fired with null ad and null error.",
    .paidValue = ", Formate = Rewarded video, Rewarded Ad Id = ",
    .opened = "Rewarded ad full screen content opened.",
    .closed = "Rewarded ad full screen content closed.",
    .failedToOpen = "Rewarded ad failed to open full screen content with error : ",
    .reload = Reload::AfterClosedIsRaised,
    .noUnits = "_RewardedAdUnit is Null",
    .outOfBoundShowLoads = false,
    .showOutOfBound = "",
    .notReady = "",
    .shownValue = "",
};

constexpr FamilyDescriptor<vr::ads::RewardedInterstitialAd, AdmobManager::_RewardedInterstitalAd>
    kRewardedInterstitial{
        .units = &AdmobManager::_RewardedInterstitalAdUnit,
        .ids = &AdmobManager::RewardedInterstitialAdId,
        .ads = &AdmobManager::_rewardedInterstitialAd,
        .showing = &AdmobManager::isShowingRewardedInterstitial,
        .adsName = "_rewardedInterstitialAd",
        .testId = "ca-app-pub-3940256099942544/5354046379",
        .slotName = "Rewarded interstitial ad #",
        .loadNoUnits = "_RewardedInterstitalAdUnit is Null",
        .loadOutOfBound = "",
        .loadFailed = "RewardedInterstital ad failed to load with error: ",
        .loadErrorText = LoadErrorText::MessageOnly,
        .loadedNeither = "RewardedInterstital ad failed to load.",
        .paidValue = ", Formate = RewardedInterstitial, RewardedInterstitial Ad Id = ",
        .opened = "Rewarded interstitial ad full screen content opened.",
        .closed = "Rewarded interstitial ad full screen content closed.",
        .failedToOpen =
            "Rewarded interstitial ad failed to open full screen content with error : ",
        .reload = Reload::AfterClosedIsRaised,
        .noUnits = "_RewardedInterstitalAdUnit is Null",
        .outOfBoundShowLoads = true,
        .showOutOfBound = "Rewarded_Interstitalad is not ready yet, failed.",
        .notReady = "",
        .shownValue = ", RewardedInterstitial Ad Id = ",
    };

/// Runs f on the descriptor of family.
template <class F>
decltype(auto) withDescriptor(FullScreenFamily family, F&& f) {
    switch (family) {
        case FullScreenFamily::Rewarded:
            return f(kRewarded);
        case FullScreenFamily::RewardedInterstitial:
            return f(kRewardedInterstitial);
        case FullScreenFamily::Interstitial:
            break;
    }
    return f(kInterstitial);
}

std::string withIndex(std::string_view text, int index) {
    std::string line(text);
    if (const auto at = line.find('#'); at != std::string::npos)
        line.replace(at, 1, std::to_string(index));
    return line;
}

bool isIndexOf(int index, std::size_t size) {
    return index >= 0 && static_cast<std::size_t>(index) < size;
}

std::string idOf(const std::vector<std::string>& ids, int index) {
    return isIndexOf(index, ids.size()) ? ids[static_cast<std::size_t>(index)] : std::string();
}

template <class Ad>
bool ready(const std::shared_ptr<Ad>& ad) {
    return ad && ad->canShowAd();
}

template <class Ad>
void emptySlot(std::shared_ptr<Ad>& ad) {
    if (ad) ad->destroy();
    ad.reset();
}

}  // namespace

// FullScreenSlots -------------------------------------------------------------------------------

template <class Family>
class AdmobManager::FullScreenSlots {
public:
    using Ad = typename Family::Ad;

    /// family must outlive every ad this loads: the descriptors are constants.
    FullScreenSlots(AdmobManager& manager, const Family& family) : m_(manager), f_(family) {}

    void prepare() {
        ids().assign(units().size(), std::string());
        for (std::size_t i = 0; i < ids().size(); ++i)
            ids()[i] = m_._TestMode ? std::string(f_.testId) : trimmedAdUnitId(units()[i].ANDROID);
        ads().assign(ids().size(), nullptr);
    }

    void load(int index) {
        if (m_.lowRam) {
            status(kLowRam);
            return;
        }
        if (units().empty()) {
            status(f_.loadNoUnits);
            return;
        }
        if (!inRange(index)) {
            status(f_.loadOutOfBound, index);
            return;
        }
        const auto slot = static_cast<std::size_t>(index);
        if (m_.refusedOnScreen(ads()[slot].get(), withIndex(f_.slotName, index), kNoReload))
            return;
        emptySlot(ads()[slot]);
        Ad::load(m_.engine(), ids()[slot], m_.CreateAdRequest(),
                 m_.alive([family = &f_, index](AdmobManager& m, std::shared_ptr<Ad> ad,
                                                const std::optional<vr::ads::AdError>& error) {
                     FullScreenSlots(m, *family).loaded(index, std::move(ad), error);
                 }),
                 std::to_string(index));
    }

    void show(int index, Callback reward, Callback failed) {
        if (m_.lowRam) {
            status(kLowRam);
            return;
        }
        if (units().empty()) {
            status(f_.noUnits);
            return;
        }
        if (m_.AnyFullScreenAdShowing()) {
            status(kBusy);
            return;
        }
        if (!inRange(index)) {
            if (failed) failed();
            if (f_.outOfBoundShowLoads) load(index);
            status(f_.showOutOfBound, index);
            return;
        }
        const auto slot = static_cast<std::size_t>(index);
        const auto ad = ads()[slot];
        if (ready(ad)) {
            const std::string id = f_.shownValue.empty() ? std::string() : ids()[slot];
            present(*ad, std::move(reward));
            m_.onScreenAd_ = ad;
            m_.*f_.showing = true;
            m_.raise(m_.FullScreenAd_Shown);
            if (!f_.shownValue.empty())
                if (auto* analytics = FirebaseAnalyticsHandler::Instance.get())
                    analytics->LogFirebaseEvent("Ad Action = Show", ", Ad Type = Banner ",
                                                std::string(f_.shownValue) + id);
            return;
        }
        if (failed) failed();
        load(index);
        status(f_.notReady, index);
    }

    void destroy(int index) {
        if (m_.lowRam) {
            status(kLowRam);
            return;
        }
        if (units().empty()) {
            status(f_.noUnits);
            return;
        }
        if (!inRange(index)) return;
        auto& held = ads()[static_cast<std::size_t>(index)];
        if (!m_.refusedOnScreen(held.get(), withIndex(f_.slotName, index), kNoDestroy))
            emptySlot(held);
    }

private:
    std::vector<std::string>& ids() { return m_.*f_.ids; }
    std::vector<std::shared_ptr<Ad>>& ads() { return m_.*f_.ads; }
    auto& units() { return m_.*f_.units; }
    /// The ad and identifier arrays exist only once the start-up has made them.
    bool inRange(int index) {
        return isIndexOf(index, std::min({units().size(), ids().size(), ads().size()}));
    }
    void status(std::string_view text, int index = 0, std::string_view tail = {}) {
        if (!text.empty()) m_.PrintStatus(withIndex(text, index) + std::string(tail), false);
    }

    static void present(Ad& ad, Callback reward) {
        if constexpr (requires(Ad& a) { a.show(vr::ads::FullScreenAd::RewardHandler()); })
            ad.show([reward = std::move(reward)](const vr::ads::Reward&) {
                if (reward) reward();
            });
        else
            ad.show();
    }

    void loaded(int index, std::shared_ptr<Ad> ad, const std::optional<vr::ads::AdError>& error) {
        if (error) {
            status(f_.loadFailed, index,
                   f_.loadErrorText == LoadErrorText::Full ? error->text() : error->message);
            return;
        }
        if (!ad) {
            status(f_.loadedNeither, index);
            return;
        }
        if (!inRange(index)) return;  // the slots were made again while it loaded
        ads()[static_cast<std::size_t>(index)] = ad;
        const Family* family = &f_;
        ad->onPaid = m_.alive(
            [family, index](AdmobManager& m, const std::optional<vr::ads::AdValue>& value) {
                m.logPaid(value, std::string(family->paidValue) + idOf(m.*family->ids, index));
            });
        ad->onOpened = m_.alive([family](AdmobManager& m) {
            m.*family->showing = true;
            FullScreenSlots(m, *family).status(family->opened);
        });
        const vr::ads::FullScreenAd* raw = ad.get();
        ad->onClosed = m_.alive([family, index, raw](AdmobManager& m) {
            FullScreenSlots(m, *family).ended(index, raw, withIndex(family->closed, index));
        });
        ad->onFailedToOpen =
            m_.alive([family, index, raw](AdmobManager& m, const vr::ads::AdError& e) {
                FullScreenSlots(m, *family)
                    .ended(index, raw, withIndex(family->failedToOpen, index) + e.text());
            });
    }

    /// The ad closed or failed to open: the slot reloads and the facade hears of it, in the
    /// family's order.
    void ended(int index, const vr::ads::FullScreenAd* ad, const std::string& line) {
        m_.endOnScreen(ad);
        if (f_.reload == Reload::BeforeClosedIsRaised) load(index);
        m_.*f_.showing = false;
        m_.raise(m_.FullScreenAd_Closed);
        if (f_.reload == Reload::AfterClosedIsRaised) load(index);
        m_.PrintStatus(line, false);
    }

    AdmobManager& m_;
    const Family& f_;
};

// Named operations ------------------------------------------------------------------------------

void AdmobManager::Start_Interstitial() {
    FullScreenSlots(*this, kInterstitial).prepare();
}
void AdmobManager::RequestAndLoadInterstitialAd(int index) {
    FullScreenSlots(*this, kInterstitial).load(index);
}
void AdmobManager::ShowInterstitialAd(int index) {
    FullScreenSlots(*this, kInterstitial).show(index, {}, {});
}
void AdmobManager::DestroyInterstitialAd(int index) {
    FullScreenSlots(*this, kInterstitial).destroy(index);
}

void AdmobManager::Start_Rewarded() {
    FullScreenSlots(*this, kRewarded).prepare();
}
void AdmobManager::RequestAndLoadRewardedAd(int index) {
    FullScreenSlots(*this, kRewarded).load(index);
}
void AdmobManager::ShowRewardedAd(int index, Callback _reward, Callback _failed) {
    FullScreenSlots(*this, kRewarded).show(index, std::move(_reward), std::move(_failed));
}
void AdmobManager::DestroyRewardedlAd(int index) {
    FullScreenSlots(*this, kRewarded).destroy(index);
}

void AdmobManager::Start_RewardedInterstitial() {
    FullScreenSlots(*this, kRewardedInterstitial).prepare();
}
void AdmobManager::RequestAndLoadRewarded_InterstitalAd(int index) {
    FullScreenSlots(*this, kRewardedInterstitial).load(index);
}
void AdmobManager::ShowRewardedInterstitalAd(int index, Callback _reward, Callback _failed) {
    FullScreenSlots(*this, kRewardedInterstitial)
        .show(index, std::move(_reward), std::move(_failed));
}
void AdmobManager::DestroyRewarded_InterstitalAd(int index) {
    FullScreenSlots(*this, kRewardedInterstitial).destroy(index);
}

// Slot questions --------------------------------------------------------------------------------

bool AdmobManager::hasUnits(FullScreenFamily family) const {
    return withDescriptor(family, [this](const auto& d) { return !(this->*d.units).empty(); });
}

std::string_view AdmobManager::slotsName(FullScreenFamily family) const {
    return withDescriptor(family, [](const auto& d) { return d.adsName; });
}

bool AdmobManager::isSlot(FullScreenFamily family, int index) const {
    return withDescriptor(family,
                          [&](const auto& d) { return isIndexOf(index, (this->*d.ads).size()); });
}

const vr::ads::FullScreenAd* AdmobManager::slotAd(FullScreenFamily family, int index) const {
    return withDescriptor(family, [&](const auto& d) -> const vr::ads::FullScreenAd* {
        const auto& ads = this->*d.ads;
        return isIndexOf(index, ads.size()) ? ads[static_cast<std::size_t>(index)].get() : nullptr;
    });
}

bool AdmobManager::hasSlotId(FullScreenFamily family, int index) const {
    return withDescriptor(family,
                          [&](const auto& d) { return !idOf(this->*d.ids, index).empty(); });
}

}  // namespace game
