// The level manager of the gameplay scene: sets up the selected level, plays its introduction,
// answers the in-level buttons (skip, engine, pause, controls, leaving) and runs the doors, the
// drop-off and the level's completion. The other driving-level components reach the van, the
// cameras, the panels and the per-level arrays through Instance.
//
// Sections of the sources: van_manager.cpp (start-up, introduction, buttons, leaving) and
// van_manager_doors.cpp (doors, drop-off, completion).
#pragma once

#include <optional>
#include <vector>

#include "engine/audio.hpp"
#include "engine/component.hpp"
#include "engine/picture.hpp"
#include "engine/ref.hpp"
#include "engine/render.hpp"
#include "engine/scene_object.hpp"
#include "engine/sequence.hpp"
#include "engine/ui_widgets.hpp"

namespace vr {
class Body;
namespace vehicle {
class VanController;
}
}  // namespace vr

namespace game {

namespace internal {
struct DoorRow;  // the doors' table rows, defined beside the routines that read them
}  // namespace internal

class Van_manager : public vr::Component {
public:
    // Authored references. Arrays marked per level are indexed by the level index (VanLevels).
    vr::Ref<vr::SceneObject> PlayerVan1;  // Body, VanController, Player_van, sliping, ending_slip
    vr::Ref<vr::SceneObject> pausepnl;
    vr::Ref<vr::SceneObject> completepnl;
    vr::Ref<vr::SceneObject> loadingpnl;
    vr::Ref<vr::SceneObject> frontdoor;  // each door carries an Animator
    vr::Ref<vr::SceneObject> sidedoor;
    vr::Ref<vr::SceneObject> backdoor;
    vr::Ref<vr::SceneObject> drivr_camra;
    vr::Ref<vr::SceneObject> controlpnl;
    vr::Ref<vr::SceneObject> victorypnl;
    vr::Ref<vr::SceneObject> char_control;
    vr::Ref<vr::SceneObject> startbtn;
    vr::Ref<vr::SceneObject> driver;
    vr::Ref<vr::SceneObject> sidedoorbtn;
    vr::Ref<vr::SceneObject> sidedoor_closbtn;
    vr::Ref<vr::SceneObject> thirdperson;
    vr::Ref<vr::SceneObject> driverdoor;
    vr::Ref<vr::SceneObject> driver1;
    vr::Ref<vr::SceneObject> backdoor_forpick;
    vr::Ref<vr::SceneObject> backdoor_close;
    vr::Ref<vr::SceneObject> firework;
    vr::Ref<vr::SceneObject> directionallight;  // carries the scene's directional vr::Light
    vr::Ref<vr::SceneObject> waver;
    std::vector<vr::Ref<vr::SceneObject>> Startposi;    // per level: the van's start pose
    std::vector<vr::Ref<vr::SceneObject>> levels;       // per level: the level's root
    std::vector<vr::Ref<vr::SceneObject>> timeline;     // per level: introduction cut-scene
    std::vector<vr::Ref<vr::SceneObject>> instruction;  // per level
    /// 0 side camera, 1 drop camera of level 0, 2 drop camera of level 4, 3 back camera.
    std::vector<vr::Ref<vr::SceneObject>> playercamera;
    std::vector<vr::Ref<vr::SceneObject>> move_passangrs;  // per level: waiting at the pick point
    std::vector<vr::Ref<vr::SceneObject>> sit_passangr;    // per level: seated in the van
    std::vector<vr::Ref<vr::SceneObject>> drop_passangr;   // per level: standing at the drop point
    std::vector<vr::Ref<vr::SceneObject>> doorpoint;       // per level: the driver's entry zone
    std::vector<vr::Ref<vr::SceneObject>> pickpoint;       // per level
    std::vector<vr::Ref<vr::SceneObject>> char_posi;       // per level: the driver's start pose
    std::vector<vr::Ref<vr::SceneObject>> Arrows;          // per level
    std::vector<vr::Ref<vr::SceneObject>> btnz;            // two, swapped when boarding starts
    /// 0 level music, 1 door opening, 2 door closing, 3 side door, 4 boarding, 6 victory.
    std::vector<vr::Ref<vr::AudioSource>> Audio;
    vr::Ref<vr::Camera> mycam;
    static inline vr::Ref<Van_manager> Instance;
    std::vector<vr::MaterialRef> bodymatrial;  // element 0: the van body
    std::vector<vr::PictureRef> plyrtexture;   // van body textures
    std::vector<vr::AudioClipRef> musiclist;   // per level: driving music
    vr::Ref<vr::Text> Totlcoins;

    // Buttons --------------------------------------------------------------------------------
    void Skip();
    void Start_engin();
    void Game_Pause();
    void Game_resume();
    void Home_van();
    void Restart_van();
    void Next_van();
    void Change_Controls();
    void Closebtn();

    // Doors, drop-off and completion ---------------------------------------------------------
    void Front_dooropen();
    void Front_doorclose();
    void Side_dooropen();
    void Side_doorclose();
    void Back_dooropen();
    void Back_doorclos();
    /// Called by the finish zone.
    void Complete();
    void Drop_passanger();

protected:
    void onStart() override;
    void onUpdate() override;

private:
    using DoorRow = internal::DoorRow;
    enum class Leave { Home, Restart, Next };

    // Started under the names Delaytime_lvl1 .. Delaytime_lvl5.
    vr::Sequence Delaytime_lvl(int level);
    vr::Sequence Wait_time();
    vr::Sequence Wating_timepause();
    // Started under the names Wating_timehome, Wating_timerestart and Wating_timenext.
    vr::Sequence Wating_timeleave(Leave leave);
    vr::Sequence Wait_1();
    vr::Sequence Waver_close();
    // Started under the names Waittime_lvlv1 and Waittime_lvlv3.
    vr::Sequence Waittime_lvlv(int level);
    vr::Sequence Wait_fordrop();

    void applyMemoryTiers();
    /// The tier's view distance: the main camera's and every other camera's of the scene.
    void setFarClip(float metres);
    /// The end of the introduction without the van steps: shared by its timer and Skip.
    void endIntroduction(int level);
    void leave(Leave leave);
    void door(const DoorRow& row, bool open);
    vr::Ref<vr::Body> vanBody() const;
    vr::Ref<vr::vehicle::VanController> vanController() const;
    vr::Ref<vr::AudioSource> audio(int index) const;
    /// Plays Audio[0] unless the game is paused.
    void playMusic();

    int Count = 0;  // position in the control-mode cycle, 0..2
    /// The engine-running flag the first pause found, until the resume puts it back.
    std::optional<bool> engineAtPause_;
};

}  // namespace game
