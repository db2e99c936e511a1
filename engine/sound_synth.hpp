// Procedural sounds, so the game ships no audio files. Every clip is mono float at 22050 Hz,
// the same samples for the same kind and seed on every run. A clip is made once per process
// for each kind, seed and name, and its samples only when a mixer first plays it (a headless
// run never does): its name and length are there at once.
//
//   kind         name          seconds  loops
//   Horn         horn          0.7
//   DoorOpen     door_open     0.6
//   DoorClose    door_close    0.45
//   SideDoor     side_door     1.3
//   Boarding     boarding      4        yes   murmur of passengers
//   Victory      victory       2.2
//   Thunder      thunder       4.5            the seed moves the crack and the rolls
//   EngineLoop   engine_loop   2        yes   van engine idle
//   Click        click         0.06           button
//   Coin         coin          0.4
//   SpinTick     spin_tick     0.035
//   Music1       music_1       8        yes   120 bpm, C major
//   Music2       music_2       10       yes   96 bpm, A minor
//   Music3       music_3       13.7     yes   140 bpm, G major
//   Thump        thump         0.35           a body hitting something solid
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/audio.hpp"

namespace vr {

enum class SoundKind {
    Horn,
    DoorOpen,
    DoorClose,
    SideDoor,
    Boarding,
    Victory,
    Thunder,
    EngineLoop,
    Click,
    Coin,
    SpinTick,
    Music1,
    Music2,
    Music3,
    Thump,
};

inline constexpr int kSynthSampleRate = 22050;  // Hz

inline constexpr std::array kAllSoundKinds{
    SoundKind::Horn,     SoundKind::DoorOpen, SoundKind::DoorClose, SoundKind::SideDoor,
    SoundKind::Boarding, SoundKind::Victory,  SoundKind::Thunder,   SoundKind::EngineLoop,
    SoundKind::Click,    SoundKind::Coin,     SoundKind::SpinTick,  SoundKind::Music1,
    SoundKind::Music2,   SoundKind::Music3,   SoundKind::Thump,
};

/// The clip name of a kind: "horn", "door_open", ...
std::string_view soundName(SoundKind kind);
/// Made to repeat without a seam; a source playing it should loop.
bool soundLoops(SoundKind kind);

/// Named after the kind.
AudioClipRef makeSound(SoundKind kind, std::uint64_t seed = 1);
/// The same samples under another name, for variants ("thunder2") that traces tell apart.
AudioClipRef makeSound(SoundKind kind, std::uint64_t seed, std::string name);

/// How many clips makeSound has made in this process.
std::size_t soundsMade();
/// Synthesises the samples of every clip made so far, for a mixer's worker thread: a sound the
/// game may play (a thunder, the boarding murmur) is ready before its first play.
void synthesiseMadeSounds();

}  // namespace vr
