// The sounds of a run: eureka.wav when a run finishes and when advanced
// generation shows its proposals, nopuedo.wav when a ring finds no place. They are files in StartFolder, so a user may put
// sounds of their own there; the program writes its own short tones the
// first time one is missing. A sound is played by a separate player
// (aplay, else paplay) that the program does not wait for; with neither, on
// the offscreen platform, or when the player finds no audio device, the
// run is silent and nothing is said.
#pragma once

#include <functional>
#include <string>

enum class RunSound {
  Finished,  // eureka.wav: a run finished, or proposals to choose from
  Failed,    // nopuedo.wav
};

// Plays the sound through the player in use. A failure that follows a
// failure by less than a second is not piled upon it (a run that fails
// ring after ring would start a player for each); the finish always plays,
// whatever sounded just before.
void PlayRunSound(RunSound sound);

// What plays a sound: the program's own player by default; tests put a
// recorder in place (nullptr brings the program's back).
using RunSoundPlayer = std::function<void(RunSound sound)>;
void SetRunSoundPlayer(RunSoundPlayer player);

// The WAV bytes (16-bit mono PCM) the program writes for a missing sound.
std::string RunSoundWave(RunSound sound);
