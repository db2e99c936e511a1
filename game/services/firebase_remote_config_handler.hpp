// Where the game keeps its remote-configuration entries: typed key/value records with defaults,
// a dictionary of values by key, two callbacks (the engine session's) and an initialised flag. A data holder only:
// nothing fetches or applies remote values, neither callback is raised and Instance stays unset.
#pragma once

#include <any>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/component.hpp"
#include "engine/ref.hpp"
#include "game/shell/session.hpp"

namespace game {

class FirebaseRemoteConfigHandler : public vr::Component {
    static inline vr::Ref<FirebaseRemoteConfigHandler> instance_;

public:
    struct remoteData {
        enum class Type { String = 0, Number = 1, Bool = 2 };

        std::string key;
        std::string value;         // current value, as text
        std::string defaultvalue;  // used while no remote value is known
        Type valueType = Type::String;
    };

    /// Read-only to everyone but the class, which never sets it.
    static inline const vr::Ref<FirebaseRemoteConfigHandler>& Instance = instance_;

    std::vector<remoteData> RemoteData;  // scene-authored
    /// Values by key; for the other services.
    std::map<std::string, std::any> dict;
    /// The engine's session's, for the other services.
    static std::function<void()>& RemoteConfigUpdated(vr::Engine& engine) {
        return session(engine).remoteConfigUpdated;
    }
    static std::function<void()>& RemoteConfigureFailed(vr::Engine& engine) {
        return session(engine).remoteConfigureFailed;
    }
    bool initialized = false;

    /// A status line; errorLog is accepted and ignored.
    static void PrintStatus(std::string_view text, bool errorLog);
};

}  // namespace game
