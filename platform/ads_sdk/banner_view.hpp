// A banner view: made with a unit id, a size and a position, filled by load(), visible from the
// moment an ad arrives until hidden. Exactly one of onLoaded or onLoadFailed follows each load,
// at a later frame. A filled view that is on screen raises onImpression and onPaid once per ad.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/ads_sdk/ad_object.hpp"
#include "platform/ads_sdk/sandbox_config.hpp"

namespace vr {
class Engine;
}

namespace vr::ads {

class BannerView final : public AdObject {
public:
    /// The size is worked out in pixels against the screen at this moment.
    static std::shared_ptr<BannerView> create(Engine& engine, std::string unitId, AdSize size,
                                              AdPosition position);
    /// At a custom place: x, y of the top-left corner in screen pixels.
    static std::shared_ptr<BannerView> create(Engine& engine, std::string unitId, AdSize size,
                                              int x, int y);

    std::function<void()> onLoaded;
    std::function<void(const AdError& error)> onLoadFailed;
    PaidHandler onPaid;
    std::function<void()> onImpression;
    std::function<void()> onClick;

    /// A new ad for the view; the request's "collapsible" extra is kept as the view's.
    void load(const AdRequest& request);
    void show();
    void hide();
    /// Off screen for good; nothing more is raised and later calls do nothing.
    void destroy();

    bool loaded() const { return loaded_; }
    /// Shown (not hidden) and not destroyed; on screen once loaded too.
    bool visible() const { return visible_ && !destroyed(); }
    bool onScreen() const { return loaded_ && visible(); }
    AdPosition position() const { return position_; }
    const AdSize& size() const { return size_; }
    int x() const { return x_; }
    int y() const { return y_; }
    float widthInPixels() const { return static_cast<float>(pixelWidth_); }
    float heightInPixels() const { return static_cast<float>(pixelHeight_); }
    /// "top", "bottom" or empty, from the last load's request.
    const std::string& collapsible() const { return collapsible_; }

private:
    BannerView(AdsSandbox& sandbox, std::string unitId, AdSize size, AdPosition position, int x,
               int y);
    static std::shared_ptr<BannerView> make(Engine& engine, std::string unitId, AdSize size,
                                            AdPosition position, int x, int y);
    void filled(Fill fill, const AdError& error);
    void impressionIfDue();

    AdSize size_;
    AdPosition position_;
    int x_, y_;
    int pixelWidth_ = 0, pixelHeight_ = 0;
    std::string collapsible_;
    bool loaded_ = false;
    bool visible_ = true;
    bool impressionDue_ = false;
};

}  // namespace vr::ads
