// The sounds of a run: eureka.wav when a run finishes, nopuedo.wav when a
// ring finds no place. They are files in StartFolder, so a user may put
// sounds of their own there; the program writes its own short tones the
// first time one is missing. A sound is played by a separate player
// (aplay, else paplay) that the program does not wait for; with neither, on
// the offscreen platform, or when the player finds no audio device, the
// run is silent and nothing is said.
#pragma once

#include <string>

enum class RunSound {
  Finished,  // eureka.wav
  Failed,    // nopuedo.wav
};

void PlayRunSound(RunSound sound);

// The WAV bytes (16-bit mono PCM) the program writes for a missing sound.
std::string RunSoundWave(RunSound sound);
