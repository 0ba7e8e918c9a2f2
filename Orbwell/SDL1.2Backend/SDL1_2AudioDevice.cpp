// SDL1_2AudioDevice: the audio output on SDL 1.2, converting between SDL's 16-bit samples and floats.
#include "Orbwell/SDL1.2Backend/SDL1_2AudioDevice.h"

#include <cassert>
#include <climits>
#include <cmath>
#include <cstring>

#include <SDL.h>

#include "Orbwell/helper/DebugLogFile.h"
#include "Orbwell/helper/UTF8File.h"
#include "Orbwell/sound/StereoFit.h"

float* SDL1_2AudioDevice::floatBuffer = nullptr;
std::size_t SDL1_2AudioDevice::floatBufferFloats = 0;

namespace {
const int FramesPerBuffer = 4096;  // about 93 ms at 44,100 Hz
const float SampleScale = 32767.0f;  // symmetric: full scale is +-32767, never -32768
const int MaxChannels = 255;  // SDL_AudioSpec::channels is 8 bits

// Whether the rate truncated toward zero is an int (the cast is undefined otherwise).
bool truncatesToInt(double rate) {
  return std::isfinite(rate) && rate > static_cast<double>(INT_MIN) - 1.0 && rate < static_cast<double>(INT_MAX) + 1.0;
}

void freeFloatBuffer() {
  delete[] SDL1_2AudioDevice::floatBuffer;
  SDL1_2AudioDevice::floatBuffer = nullptr;
  SDL1_2AudioDevice::floatBufferFloats = 0;
}
}  // namespace

SDL1_2AudioDevice::SDL1_2AudioDevice()
    : availableAPIs(1, L"SDL 1.2"),
      availableInputDevices(1, L"SDL Input"),
      availableOutputDevices(1, L"SDL Output") {}

SDL1_2AudioDevice::~SDL1_2AudioDevice() {
  stop();
  delete audioSpec;
}

void SDL1_2AudioDevice::setCallback(AudioDeviceCallback* newCallback) {
  callback.store(newCallback, std::memory_order_release);
}

void SDL1_2AudioDevice::setNumChannels(int inputs, int outputs) {
  numInputs = inputs;
  numOutputs = outputs;
}

void SDL1_2AudioDevice::setSamplerate(double rate) { samplerate = rate; }

void SDL1_2AudioDevice::setAPI(const std::wstring&) {}

void SDL1_2AudioDevice::setDevices(const std::wstring&, const std::wstring&) {}

bool SDL1_2AudioDevice::start() {
  assert(callback.load(std::memory_order_relaxed));
  if (running) return false;
  const int channels = numInputs > numOutputs ? numInputs : numOutputs;
  if (channels < 0 || channels > MaxChannels) {
    OBW_LOG(L"SDL1.2AudioDevice: Cannot ask SDL for " << channels << L" channels; it takes 0 to " << MaxChannels
                                                       << L".");
    return false;
  }
  if (!truncatesToInt(samplerate)) {
    OBW_LOG(L"SDL1.2AudioDevice: Cannot ask SDL for a samplerate of " << samplerate << L" Hz.");
    return false;
  }
  if (audioSpec) {
    SDL_CloseAudio();
    delete audioSpec;
    audioSpec = nullptr;
    freeFloatBuffer();
  }

  audioSpec = new SDL_AudioSpec();
  std::memset(audioSpec, 0, sizeof(SDL_AudioSpec));
  audioSpec->freq = static_cast<int>(samplerate);
  audioSpec->format = AUDIO_S16LSB;
  audioSpec->channels = static_cast<Uint8>(channels);
  audioSpec->samples = FramesPerBuffer;
  audioSpec->callback = &SDL1_2AudioDevice::sdlAudioCallback;
  audioSpec->userdata = this;

  OBW_LOG(L"SDL1.2AudioDevice: Desired audioSpec: " << numInputs << L"(in) " << numOutputs
                                                      << L"(out); samplerate: " << samplerate);

  // SDL 1.2 has one audio output: open already (by another device) means this open fails, and
  // closing after it would stop that device's sound.
  const bool openBefore = SDL_GetAudioStatus() != SDL_AUDIO_STOPPED;
  const SDL_AudioSpec requested = *audioSpec;
  // No "obtained" spec: SDL then converts to whatever the hardware takes, and the callback sees the
  // request as SDL completed it in place (0 channels or 0 Hz become its defaults).
  if (SDL_OpenAudio(audioSpec, nullptr) < 0) {
    std::wstring error;
    UTF8File::charToWstring(SDL_GetError(), error);
    OBW_LOG(L"SDL1.2AudioDevice: Could not open audio device: " << error);
    // SDL 1.2 counts its audio part as started even when no driver opened, and then refuses every
    // later open with "No available audio device": closing resets it, so a later start can succeed.
    if (!openBefore) SDL_CloseAudio();
    delete audioSpec;
    audioSpec = nullptr;
    return false;
  }

  // What SDL grants the callback is the completed request (SDL converts behind it).
  const int granted = audioSpec->channels;
  assert(granted >= 1 && "SDL grants at least one channel");
  numInputs = granted;
  numOutputs = granted;
  samplerate = audioSpec->freq;
  if (audioSpec->freq != requested.freq || audioSpec->format != requested.format ||
      audioSpec->channels != requested.channels || audioSpec->samples != requested.samples) {
    OBW_LOG(L"SDL1.2AudioDevice: Obtained audioSpec different to requested.");
  }

  // Granted channels x (buffer bytes) floats: room for the callback's frames in that count, and for
  // the two floats per frame the mixer writes whatever the count.
  floatBufferFloats = static_cast<std::size_t>(2) * granted * granted * audioSpec->samples;
  floatBuffer = new float[floatBufferFloats]();

  running = true;
  live.store(true, std::memory_order_release);
  SDL_PauseAudio(0);
  return true;
}

void SDL1_2AudioDevice::stop() {
  if (!running) return;
  SDL_PauseAudio(1);
  live.store(false, std::memory_order_relaxed);
  SDL_CloseAudio();  // joins SDL's audio thread
  delete audioSpec;
  audioSpec = nullptr;
  freeFloatBuffer();
  running = false;
}

namespace {
const int Chunk = 64;  // samples converted a chunk at a time: a fixed count the compiler turns into vectors
const float Exact = 32768.0f;  // 2^15: a float multiplied by it is exact, and it is SampleScale + 1

// SDL's samples are little-endian: on a little-endian machine they are read and written whole.
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
inline int16_t readLittleEndian(const unsigned char* bytes) {
  int16_t value;
  std::memcpy(&value, bytes, sizeof(value));
  return value;
}
inline void writeLittleEndian(int16_t value, unsigned char* bytes) { std::memcpy(bytes, &value, sizeof(value)); }
#else
inline int16_t readLittleEndian(const unsigned char* bytes) { return static_cast<int16_t>(bytes[0] | (bytes[1] << 8)); }
inline void writeLittleEndian(int16_t value, unsigned char* bytes) {
  const uint16_t bits = static_cast<uint16_t>(value);
  bytes[0] = static_cast<unsigned char>(bits & 0xff);
  bytes[1] = static_cast<unsigned char>(bits >> 8);
}
#endif

inline float shortToFloat(const unsigned char* bytes) {
  const int16_t value = readLittleEndian(bytes);
  // Single precision gives the same float as the division in double, for every 16-bit value.
  return static_cast<float>(value) / SampleScale;
}

// A chunk of floats to 16 bits, the same as clamping each to -1..1, multiplying by 32767 in double
// and truncating toward zero: |v| x 32767 = |v| x 32768 - |v|, and |v| x 32768 is exact in single
// precision, so with w its whole part and f the rest the truncated product is w, less 1 when
// f < |v|. NaN becomes silence. The clamp is kept apart from the float-to-int conversion, so each
// loop is a plain vector loop.
inline __attribute__((always_inline)) void chunkToShorts(const float* __restrict in, unsigned char* __restrict stream) {
  float magnitude[Chunk];
  for (int j = 0; j < Chunk; ++j) {
    const float a = __builtin_fabsf(in[j]);
    magnitude[j] = a < 1.0f ? a : 1.0f;  // NaN gives 1 here, and silence below
  }
  int value[Chunk];
  for (int j = 0; j < Chunk; ++j) {
    const float m = magnitude[j];
    const float scaled = m * Exact;
    const int whole = static_cast<int>(scaled);
    const int truncated = whole - static_cast<int>(scaled - static_cast<float>(whole) < m);
    const int negative = -static_cast<int>(in[j] < 0.0f);
    value[j] = ((truncated ^ negative) - negative) & -static_cast<int>(in[j] == in[j]);
  }
  for (int j = 0; j < Chunk; ++j) writeLittleEndian(static_cast<int16_t>(value[j]), stream + 2 * j);
}

inline __attribute__((always_inline)) void toFloats(const unsigned char* __restrict stream, float* __restrict out,
                                                    int samples) {
  int i = 0;
  for (; i + Chunk <= samples; i += Chunk)
    for (int j = 0; j < Chunk; ++j) out[i + j] = shortToFloat(stream + 2 * (i + j));
  for (; i < samples; ++i) out[i] = shortToFloat(stream + 2 * i);
}

inline __attribute__((always_inline)) void toShorts(const float* __restrict in, unsigned char* __restrict stream,
                                                    int samples) {
  int i = 0;
  for (; i + Chunk <= samples; i += Chunk) chunkToShorts(in + i, stream + 2 * i);
  if (i < samples) {  // the last few through a padded chunk
    float rest[Chunk] = {};
    unsigned char bytes[2 * Chunk];
    std::memcpy(rest, in + i, sizeof(float) * (samples - i));
    chunkToShorts(rest, bytes);
    std::memcpy(stream + 2 * i, bytes, 2 * (samples - i));
  }
}

void toFloatsPortable(const unsigned char* __restrict stream, float* __restrict out, int samples) {
  toFloats(stream, out, samples);
}
void toShortsPortable(const float* __restrict in, unsigned char* __restrict stream, int samples) {
  toShorts(in, stream, samples);
}

// On x86-64 the conversions are also built for AVX2, taken when the processor has it (decided
// once, before main).
#if defined(__x86_64__) && defined(__GNUC__)
__attribute__((target("avx2"))) void toFloatsAvx2(const unsigned char* __restrict stream, float* __restrict out,
                                                  int samples) {
  toFloats(stream, out, samples);
}
__attribute__((target("avx2"))) void toShortsAvx2(const float* __restrict in, unsigned char* __restrict stream,
                                                  int samples) {
  toShorts(in, stream, samples);
}
const bool HasAvx2 = (__builtin_cpu_init(), __builtin_cpu_supports("avx2"));
#endif
}  // namespace

void SDL1_2AudioDevice::shortsToFloats(const unsigned char* __restrict stream, float* __restrict out, int samples) {
#if defined(__x86_64__) && defined(__GNUC__)
  if (HasAvx2) return toFloatsAvx2(stream, out, samples);
#endif
  toFloatsPortable(stream, out, samples);
}

void SDL1_2AudioDevice::floatsToShorts(const float* __restrict in, unsigned char* __restrict stream, int samples) {
#if defined(__x86_64__) && defined(__GNUC__)
  if (HasAvx2) return toShortsAvx2(in, stream, samples);
#endif
  toShortsPortable(in, stream, samples);
}

std::vector<SDL1_2AudioDevice::Conversions> SDL1_2AudioDevice::conversionBuilds() {
  std::vector<Conversions> builds(1, Conversions{"portable", &toFloatsPortable, &toShortsPortable});
#if defined(__x86_64__) && defined(__GNUC__)
  if (HasAvx2) builds.push_back(Conversions{"AVX2", &toFloatsAvx2, &toShortsAvx2});
#endif
  return builds;
}

void SDL1_2AudioDevice::sdlAudioCallback(void* userData, unsigned char* stream, int length) {
  SDL1_2AudioDevice* device = static_cast<SDL1_2AudioDevice*>(userData);
  // One callback for the whole block: one set meanwhile is taken up with the next.
  AudioDeviceCallback* const callback = device->callback.load(std::memory_order_acquire);
  if (!device->live.load(std::memory_order_acquire) || !callback) {
    std::memset(stream, 0, length);
    return;
  }
  const int channels = device->getNumOutputs();
  int frames = (length / 2) / channels;
  // SDL normally hands over exactly one buffer; a longer request is served a buffer at a time.
  const int chunkFrames = device->audioSpec->samples;
  while (frames > 0) {
    const int n = frames < chunkFrames ? frames : chunkFrames;
    shortsToFloats(stream, floatBuffer, n * channels);
    callback->getAudio(floatBuffer, floatBuffer, n);
    fitStereo(floatBuffer, floatBuffer, n, channels);  // the mix is stereo
    floatsToShorts(floatBuffer, stream, n * channels);
    stream += n * channels * 2;
    frames -= n;
  }
}
