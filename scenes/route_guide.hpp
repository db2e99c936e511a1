// The way to the van's next goal while it is driven: an arrow at the top of the screen turned
// towards the route ahead, the metres left along the route, a band on the road over what is left
// of it, and a small map with the van and the goal on it. The goal is the pick point until the
// van has reached it, then the finish; the guide lives on the driving controls, so it is there
// from the engine start and goes with them.
#pragma once

#include <array>
#include <vector>

#include "engine/component.hpp"
#include "engine/math.hpp"
#include "engine/ref.hpp"
#include "engine/render.hpp"
#include "engine/scene_object.hpp"
#include "engine/ui.hpp"
#include "scenes/level_data.hpp"

namespace game {
class Van_manager;
}

namespace scenes {

/// Where the van is headed along the level's route, metres.
struct RouteGoal {
    float from = 0;  // the start of the stretch that leads to the goal
    float at = 0;    // the goal zone's centre
    bool finish = false;
};
/// The pick point until its zone has taken the van (its marker goes), then the finish.
RouteGoal routeGoal(const game::Van_manager& vm, int level);

struct GuideReading {
    float progress = 0;   // metres along the route of the centreline point nearest the van
    float remaining = 0;  // metres along the route from there to the goal
    float bearing = 0;    // degrees from the van's heading to the way on, right positive
};
/// Metres along the route ahead of the van that the arrow points at.
inline constexpr float kGuideLookAhead = 12.0f;
GuideReading readGuide(const std::vector<vr::Vec3>& route, const RouteGoal& goal, vr::Vec3 van,
                       float vanYaw);

/// Places world points on the small map: north (+z) up, the route's bounds fitted with a margin.
struct MapFrame {
    float minX = 0, maxZ = 0;  // the world point at the map's top-left corner
    float scale = 1;           // map units per metre
    static MapFrame fit(const std::vector<vr::Vec3>& route, float size, float margin);
    vr::Vec2 toMap(vr::Vec3 world) const {
        return {(world.x - minX) * scale, (maxZ - world.z) * scale};
    }
};

class RouteGuide : public vr::Component {
public:
    static constexpr std::size_t kMaxLegs = 8;  // route legs a level may have

    vr::Ref<game::Van_manager> manager;
    int level = 0;
    vr::Ref<vr::SceneObject> view;  // the arrow, the distance and the map; hidden under a pause
    vr::Ref<vr::Image> arrow;
    vr::Ref<vr::Text> distanceLabel;
    vr::Ref<vr::RectTransform> vanMarker, goalMarker;  // children of the map
    vr::Ref<vr::Image> vanMarkerImage, goalMarkerImage;
    MapFrame map;
    /// The band on the road: one flat piece per leg of the route, drawn over what is left of it.
    std::vector<vr::Ref<vr::MeshRenderer>> line;
    vr::MaterialRef lineToPick, lineToFinish;

    /// The way the arrow shows, degrees clockwise from straight ahead, in the arrow's steps.
    float arrowDegrees() const;
    const GuideReading& reading() const { return reading_; }

protected:
    void onEnable() override;
    void onDisable() override;
    void onUpdate() override;

private:
    void refresh(bool force);
    /// Whether that changed anything.
    bool show(bool shown);
    void layLine(const std::vector<vr::Vec3>& route, float from, float to);

    GuideReading reading_;
    vr::Vec3 readAt_{};  // the van's pose at the last reading
    vr::Quat readTurn_{};
    int idleLooks_ = 0;
    int frames_ = 0;
    RouteGoal goal_{-1, -1, false};
    int arrowStep_ = -1;
    int vanStep_ = -1;
    int shownMetres_ = -1;
    float linedFrom_ = -1;
    bool shown_ = false;
};

}  // namespace scenes
