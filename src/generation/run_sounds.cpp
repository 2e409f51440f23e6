/*
 * Builds and plays the short sounds of a run. RunSoundWave turns a list of tones into WAV bytes
 * through Wave. SoundFile writes those bytes into StartFolder only when the file is missing, so a
 * file already there plays as it is. PlayRunSound drops a repeated failure, then hands the sound
 * to a player set through SetRunSoundPlayer or, when none is set, to PlayWithProgram, which starts
 * aplay or paplay detached on the file.
 */
#include "generation/run_sounds.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "platform/file_system.h"

namespace {

// Samples per second of every generated wave; the header's sample rate and byte rate are derived
// from it.
constexpr int kSampleRate = 22050;

struct Tone {
  double hertz;  // 0 for a rest
  double seconds;
};

// Writes the low size bytes of value, least significant first: value 0x1234 with size 2 gives
// 0x34, then 0x12.
void AppendLittleEndian(std::string& bytes, uint32_t value, int size) {
  for (int i = 0; i < size; ++i) bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// Soft-edged sine tones, one after another.
std::string Wave(const std::vector<Tone>& tones) {
  std::vector<int16_t> samples;
  for (const Tone& tone : tones) {
    // The count truncates, so 0.11 s gives 2425 samples (2425.5 rounded down), and the edge is
    // min(606, 220) = 220 samples, a 10 ms fade at each end.
    const int count = static_cast<int>(tone.seconds * kSampleRate);
    const int edge = std::min(count / 4, kSampleRate / 100);
    for (int n = 0; n < count; ++n) {
      // A rest (hertz 0) keeps zero amplitude but still adds its count of samples as silence; a
      // tone peaks at 0.35 of full scale.
      double amplitude = tone.hertz > 0 ? 0.35 : 0.0;
      if (n < edge) amplitude *= double(n) / edge;
      if (count - n < edge) amplitude *= double(count - n) / edge;
      const double phase = 2 * std::numbers::pi * tone.hertz * n / kSampleRate;
      samples.push_back(static_cast<int16_t>(amplitude * 32767 * std::sin(phase)));
    }
  }
  // Two bytes per 16-bit mono sample; the RIFF size is this plus the 36 header bytes after the
  // size field, so the header is 44 bytes in all.
  const uint32_t dataSize = static_cast<uint32_t>(samples.size() * 2);
  std::string bytes = "RIFF";
  AppendLittleEndian(bytes, 36 + dataSize, 4);
  bytes += "WAVEfmt ";
  AppendLittleEndian(bytes, 16, 4);
  AppendLittleEndian(bytes, 1, 2);  // PCM
  AppendLittleEndian(bytes, 1, 2);  // mono
  AppendLittleEndian(bytes, kSampleRate, 4);
  // Byte rate = 22050 × 2 bytes per frame = 44100; block align 2 and 16 bits per sample follow.
  AppendLittleEndian(bytes, kSampleRate * 2, 4);
  AppendLittleEndian(bytes, 2, 2);
  AppendLittleEndian(bytes, 16, 2);
  bytes += "data";
  AppendLittleEndian(bytes, dataSize, 4);
  for (int16_t sample : samples) AppendLittleEndian(bytes, static_cast<uint16_t>(sample), 2);
  return bytes;
}

const char* FileName(RunSound sound) { return sound == RunSound::Finished ? "eureka.wav" : "nopuedo.wav"; }

// The sound's file in StartFolder, written when it is missing; empty when
// it cannot be.
std::string SoundFile(RunSound sound) {
  const std::string& folder = platform::StartFolder();
  if (folder.empty()) return {};
  const std::string path = platform::ResolvePath(folder + "/" + FileName(sound));
  // An existing file, the program's or the user's, plays untouched.
  if (platform::FileExists(path)) return path;
  return platform::WriteFileAtomically(path, RunSoundWave(sound)) ? path : std::string();
}

}  // namespace

std::string RunSoundWave(RunSound sound) {
  if (sound == RunSound::Finished) {
    // A rising chord, twice: the run has finished.
    const std::vector<Tone> chord = {{523.25, 0.11}, {659.25, 0.11}, {783.99, 0.11}, {1046.5, 0.22}, {0, 0.12}};
    std::vector<Tone> twice = chord;
    twice.insert(twice.end(), chord.begin(), chord.end());
    return Wave(twice);
  }
  // Two falling notes: a ring found no place.
  return Wave({{392.0, 0.14}, {0, 0.04}, {261.63, 0.24}});
}

namespace {

// The program's own player: a separate process, not waited for.
void PlayWithProgram(RunSound sound) {
  // Nobody listens to the offscreen platform (tests, the language-file
  // generator, benchmarks).
  if (QGuiApplication::platformName() == QStringLiteral("offscreen")) return;
  // The search runs once per process, so a player installed later is not seen, and finding none
  // leaves every later call silent.
  static const QString player = [] {
    for (const char* name : {"aplay", "paplay"}) {
      const QString found = QStandardPaths::findExecutable(QString::fromLatin1(name));
      if (!found.isEmpty()) return found;
    }
    return QString();
  }();
  if (player.isEmpty()) return;
  const std::string file = SoundFile(sound);
  if (file.empty()) return;
  QProcess process;
  process.setProgram(player);
  QStringList arguments;
  if (player.endsWith(QStringLiteral("aplay"))) arguments << QStringLiteral("-q");
  arguments << QString::fromStdString(file);
  process.setArguments(arguments);
  // A machine without audio makes the player complain: it says so to no one.
  process.setStandardOutputFile(QProcess::nullDevice());
  process.setStandardErrorFile(QProcess::nullDevice());
  // Once detached, the player outlives this QProcess, and its exit status is never read.
  process.startDetached();
}

RunSoundPlayer& Player() {
  static RunSoundPlayer player;
  return player;
}

}  // namespace

void PlayRunSound(RunSound sound) {
  // Only Failed sounds are timed: one within 1000 ms of the last failure that played is dropped,
  // and the clock restarts only when a failure plays.
  static QElapsedTimer lastFailure;
  if (sound == RunSound::Failed) {
    if (lastFailure.isValid() && lastFailure.elapsed() < 1000) return;
    lastFailure.start();
  }
  if (Player()) {
    Player()(sound);
  } else {
    PlayWithProgram(sound);
  }
}

void SetRunSoundPlayer(RunSoundPlayer player) { Player() = std::move(player); }
