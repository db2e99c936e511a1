// What banner views and full-screen ads share: format, unit id, the caller's opaque tag (the
// trace writes it as "slot"), the response of the last fill, and the destroyed state. Ad
// objects are shared_ptr-owned by the caller; once destroyed they raise nothing more. They must
// not be used after the engine is gone (their operations then do nothing).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/ads_sdk/ad_types.hpp"

namespace vr::ads {

class AdsSandbox;

class AdObject : public std::enable_shared_from_this<AdObject> {
public:
    /// Paid events carry an ad value, or none when the network has none to report.
    using PaidHandler = std::function<void(const std::optional<AdValue>& value)>;

    virtual ~AdObject() = default;
    AdObject(const AdObject&) = delete;
    AdObject& operator=(const AdObject&) = delete;

    AdFormat format() const { return format_; }
    const std::string& unitId() const { return unitId_; }
    /// Opaque to the network; written to the trace as "slot" when not empty.
    void setTag(std::string tag) { tag_ = std::move(tag); }
    const std::string& tag() const { return tag_; }
    bool destroyed() const { return destroyed_; }
    /// The response of the last fill; none before one.
    const std::optional<ResponseInfo>& responseInfo() const { return response_; }

protected:
    AdObject(AdsSandbox& sandbox, AdFormat format, std::string unitId, std::string tag);
    /// The sandbox, or nullptr once the engine that owned it is gone.
    AdsSandbox* sandbox() const { return life_.expired() ? nullptr : sandbox_; }
    /// Marks it destroyed and drops what was still to be delivered to it.
    void markDestroyed();

    std::optional<ResponseInfo> response_;

private:
    friend class AdsSandbox;
    AdsSandbox* sandbox_;
    std::weak_ptr<const void> life_;
    AdFormat format_;
    std::string unitId_;
    std::string tag_;
    std::uint64_t id_;
    bool destroyed_ = false;
};

}  // namespace vr::ads
