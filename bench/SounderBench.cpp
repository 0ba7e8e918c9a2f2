// SounderBench: the cost of mixing 4096-frame blocks with 1 to 128 voices, preloaded and streamed,
// and the same mix run flat out by SDL's audio thread (disk driver writing to /dev/null) for this
// mixer and for SDL_mixer 1.2 playing the same decoded sounds on as many channels.
#include <benchmark/benchmark.h>

#include <SDL.h>
#include <SDL_mixer.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "Orbwell/SDL1.2Backend/SDL1_2AudioDevice.h"
#include "Orbwell/helper/FilePath.h"
#include "Orbwell/sound/GenericFileSounder.h"
#include "Orbwell/sound/VorbisfileLoader.h"

namespace {

const int BlockFrames = 4096;  // what the SDL device asks for per callback
const double Rate = 44100.0;
const int VoiceCounts[] = {1, 16, 64, 128};

struct SoundFile {
  const char* name;  // sound name: the file data/sounds/<name>.ogg
  bool streamed;     // long enough to be streamed
};
const SoundFile Preloaded = {"AnnounceTrianglePoint", false};
const SoundFile Streamed = {"Music", true};

FilePath soundPath(const char* name) {
  std::string path = std::string(ORBWELL_SOURCE_DIR) + "/data/sounds/" + name + ".ogg";
  return FilePath(std::wstring(path.begin(), path.end()));
}

// The loader's decode of the whole file as stereo floats, decoded on first use.
const std::vector<float>& decodeAll(const SoundFile& sound) {
  static std::map<std::string, std::vector<float>> decoded;
  auto it = decoded.find(sound.name);
  if (it != decoded.end()) return it->second;
  boost::shared_ptr<SoundFileLoader> loader = VorbisfileLoader::creator.createLoader(soundPath(sound.name));
  std::vector<float> floats(static_cast<size_t>(2 * loader->getFileLength()));
  long long position = 0;
  const int frames = loader->loadChunk(floats.data(), position, static_cast<int>(floats.size()), 0);
  floats.resize(static_cast<size_t>(2) * frames);
  return decoded.emplace(sound.name, std::move(floats)).first->second;
}

// Serves a decoded sound from memory, so that a stream's refill costs a copy rather than a decode
// (the mix is then compared with SDL_mixer, which plays from memory too).
class MemoryLoader : public SoundFileLoader {
public:
  MemoryLoader(const std::wstring& soundName, std::vector<float> decoded)
      : SoundFileLoader(FilePath()), name(soundName), data(std::move(decoded)) {}
  int loadChunk(float* buffer, long long& position, int numSamples, int startFrame) override {
    const long long length = getFileLength();
    int frame = startFrame;
    const int available = static_cast<int>(std::min<long long>(numSamples / 2 - startFrame, length - position));
    if (available > 0) {
      std::memcpy(buffer + 2 * frame, data.data() + 2 * position, sizeof(float) * 2 * available);
      frame += available;
      position += available;
    }
    if (frame < numSamples / 2) position = 0;
    return frame;
  }
  long long getFileLength() const override { return static_cast<long long>(data.size() / 2); }
  float getSamplerate() const override { return 44100.0f; }
  int getNumChannels() const override { return 2; }
  std::wstring getName() const override { return name; }

private:
  std::wstring name;
  std::vector<float> data;
};

// A sounder without a worker (no thread backend is registered): the refills are done by hand, so
// a streamed voice never underruns and always does its full work.
std::unique_ptr<GenericFileSounder> makeSounder(const SoundFile& sound, int voices, bool fromMemory) {
  std::unique_ptr<GenericFileSounder> sounder(new GenericFileSounder);
  const std::wstring name(sound.name, sound.name + strlen(sound.name));
  if (fromMemory)
    sounder->loadSoundFileResource(boost::shared_ptr<SoundFileLoader>(new MemoryLoader(name, decodeAll(sound))));
  else
    sounder->loadSoundFileResource(VorbisfileLoader::creator.createLoader(soundPath(sound.name)));
  for (int i = 0; i < voices; ++i) sounder->triggerLoop(name, 0.5f);
  return sounder;
}

// The sounds come from memory: the untimed refill between the blocks is then a copy, not a decode
// (which, run once for every block timed, made a streamed run take many minutes).
void mixBlocks(benchmark::State& state, const SoundFile& sound) {
  const int voices = static_cast<int>(state.range(0));
  std::unique_ptr<GenericFileSounder> sounder = makeSounder(sound, voices, true);
  std::vector<float> out(2 * BlockFrames);
  for (auto _ : state) {
    sounder->getAudio(nullptr, out.data(), BlockFrames);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
    if (sound.streamed) {
      state.PauseTiming();
      sounder->refillStreams();  // the worker's job, on another thread in the program
      state.ResumeTiming();
    }
  }
  state.counters["audio_s_per_s"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * BlockFrames / Rate, benchmark::Counter::kIsRate);
}

void BM_MixPreloaded(benchmark::State& state) { mixBlocks(state, Preloaded); }
void BM_MixStreamed(benchmark::State& state) { mixBlocks(state, Streamed); }
BENCHMARK(BM_MixPreloaded)->Arg(1)->Arg(16)->Arg(64)->Arg(128)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MixStreamed)->Arg(1)->Arg(16)->Arg(64)->Arg(128)->Unit(benchmark::kMicrosecond);

// The worker's side: refilling (decoding) what one 4096-frame block used up, on every streamed voice.
void BM_RefillStreamed(benchmark::State& state) {
  std::unique_ptr<GenericFileSounder> sounder = makeSounder(Streamed, static_cast<int>(state.range(0)), false);
  std::vector<float> out(2 * BlockFrames);
  for (auto _ : state) {
    state.PauseTiming();
    sounder->getAudio(nullptr, out.data(), BlockFrames);
    state.ResumeTiming();
    sounder->refillStreams();
  }
  state.counters["audio_s_per_s"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * BlockFrames / Rate, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RefillStreamed)->Arg(1)->Arg(128)->Unit(benchmark::kMicrosecond);

// ---- Through SDL's audio thread, flat out ----

void useDiskDriverFlatOut() {
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
  setenv("SDL_DISKAUDIODELAY", "0", 1);
}

// Seconds SDL's audio thread spends per block, counted over `seconds` after a short warm-up.
double secondsPerBlock(const std::atomic<long>& blocks, double seconds) {
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  const long first = blocks.load();
  const auto start = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  const long last = blocks.load();
  const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return last > first ? elapsed / static_cast<double>(last - first) : 0.0;
}

std::atomic<long> orbwellBlocks{0};
struct CountingForward : AudioDeviceCallback {
  explicit CountingForward(Sounder& s) : sounder(s) {}
  void getAudio(float* input, float* output, int frames) override {
    sounder.getAudio(input, output, frames);
    // This worker-less sounder is refilled here (from memory), so no stream underruns.
    static_cast<GenericFileSounder&>(sounder).refillStreams();
    orbwellBlocks.fetch_add(1, std::memory_order_relaxed);
  }
  Sounder& sounder;
};

double orbwellThroughSDL(const SoundFile& sound, int voices, double seconds) {
  useDiskDriverFlatOut();
  std::unique_ptr<GenericFileSounder> sounder = makeSounder(sound, voices, true);
  CountingForward forward(*sounder);
  SDL1_2AudioDevice device;
  device.setCallback(&forward);
  if (!device.start()) return 0.0;
  const double perBlock = secondsPerBlock(orbwellBlocks, seconds);
  device.stop();
  return perBlock;
}

std::atomic<long> mixerBlocks{0};
void countMixerBlock(void*, Uint8*, int) { mixerBlocks.fetch_add(1, std::memory_order_relaxed); }

// The sound as SDL_mixer's output format takes it: the loader's stereo floats as signed 16 bits.
std::vector<int16_t> decodeTo16Bit(const SoundFile& sound) {
  const std::vector<float>& floats = decodeAll(sound);
  std::vector<int16_t> samples(floats.size());
  SDL1_2AudioDevice::floatsToShorts(floats.data(), reinterpret_cast<unsigned char*>(samples.data()),
                                    static_cast<int>(samples.size()));
  return samples;
}

double sdlMixerThroughSDL(const SoundFile& sound, int voices, double seconds) {
  useDiskDriverFlatOut();
  std::vector<int16_t> samples = decodeTo16Bit(sound);
  if (Mix_OpenAudio(44100, AUDIO_S16LSB, 2, BlockFrames) != 0) {
    fprintf(stderr, "Mix_OpenAudio: %s\n", Mix_GetError());
    return 0.0;
  }
  Mix_Chunk* chunk = Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(samples.data()),
                                       static_cast<Uint32>(samples.size() * sizeof(int16_t)));
  Mix_AllocateChannels(voices);
  Mix_SetPostMix(&countMixerBlock, nullptr);
  for (int i = 0; i < voices; ++i) Mix_PlayChannel(-1, chunk, -1);
  const double perBlock = secondsPerBlock(mixerBlocks, seconds);
  Mix_HaltChannel(-1);
  Mix_SetPostMix(nullptr, nullptr);
  Mix_CloseAudio();
  Mix_FreeChunk(chunk);
  return perBlock;
}

// The machine may be shared: each side runs three times, taking turns, and keeps its least
// disturbed (shortest) time per block.
const int Rounds = 3;
const double RoundSeconds = 0.5;

void compareWithSDLMixer() {
  const double toPerSecond = Rate / BlockFrames;  // blocks per second of audio
  printf("\nThe same mix run flat out by SDL's audio thread (disk driver to /dev/null), 4096-frame blocks:\n");
  printf("%-10s %6s %14s %14s %10s %12s\n", "sound", "voices", "Orbwell ms/s", "SDL_mixer ms/s", "ratio",
         "x real time");
  for (const SoundFile* sound : {&Preloaded, &Streamed}) {
    for (int voices : VoiceCounts) {
      double ours = 0.0, theirs = 0.0;
      for (int round = 0; round < Rounds; ++round) {
        const double o = orbwellThroughSDL(*sound, voices, RoundSeconds) * toPerSecond;
        const double t = sdlMixerThroughSDL(*sound, voices, RoundSeconds) * toPerSecond;
        if (o > 0 && (ours == 0 || o < ours)) ours = o;
        if (t > 0 && (theirs == 0 || t < theirs)) theirs = t;
      }
      printf("%-10s %6d %14.3f %14.3f %10.2f %12.0f\n", sound->streamed ? "streamed" : "preloaded", voices,
             ours * 1e3, theirs * 1e3, theirs > 0 ? ours / theirs : 0.0, ours > 0 ? 1.0 / ours : 0.0);
    }
  }
  printf("(ms/s: milliseconds of SDL's audio thread per second of audio, SDL's own per-block work included,\n"
         " the shortest of %d turns of %.1f s each side; ratio: Orbwell / SDL_mixer, lower is faster. Both play\n"
         " the same decoded sounds from memory. The streamed rows also include the ring refills, here copies\n"
         " from memory done on the audio thread; in the program the worker thread does them, decoding, and\n"
         " BM_RefillStreamed above times that.)\n",
         Rounds, RoundSeconds);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  compareWithSDLMixer();
  return 0;
}
