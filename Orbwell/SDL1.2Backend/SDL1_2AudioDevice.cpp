// SDL1_2AudioDevice: the audio output on SDL 1.2, converting between SDL's 16-bit samples and floats.
#include "Orbwell/SDL1.2Backend/SDL1_2AudioDevice.h"

#include <cassert>
#include <cstring>

#include <SDL.h>

#include "Orbwell/helper/DebugLogFile.h"
#include "Orbwell/helper/UTF8File.h"
#include "Orbwell/sound/StereoFit.h"

float* SDL1_2AudioDevice::floatBuffer = nullptr;

namespace {
const int FramesPerBuffer = 4096;  // about 93 ms at 44,100 Hz
const double SampleScale = 32767.0;  // symmetric: full scale is +-32767, never -32768
}  // namespace

SDL1_2AudioDevice::SDL1_2AudioDevice()
    : availableAPIs(1, L"SDL 1.2"),
      availableInputDevices(1, L"SDL Input"),
      availableOutputDevices(1, L"SDL Output") {}

SDL1_2AudioDevice::~SDL1_2AudioDevice() {
  stop();
  delete audioSpec;
}

void SDL1_2AudioDevice::setCallback(AudioDeviceCallback* newCallback) { callback = newCallback; }

void SDL1_2AudioDevice::setNumChannels(int inputs, int outputs) {
  numInputs = inputs;
  numOutputs = outputs;
}

void SDL1_2AudioDevice::setSamplerate(double rate) { samplerate = rate; }

void SDL1_2AudioDevice::setAPI(const std::wstring&) {}

void SDL1_2AudioDevice::setDevices(const std::wstring&, const std::wstring&) {}

bool SDL1_2AudioDevice::start() {
  assert(callback);
  if (running) return false;
  if (audioSpec) {
    SDL_CloseAudio();
    delete audioSpec;
    audioSpec = nullptr;
    delete[] floatBuffer;
    floatBuffer = nullptr;
  }

  audioSpec = new SDL_AudioSpec();
  std::memset(audioSpec, 0, sizeof(SDL_AudioSpec));
  audioSpec->freq = static_cast<int>(samplerate);
  audioSpec->format = AUDIO_S16LSB;
  const int channels = numInputs > numOutputs ? numInputs : numOutputs;
  audioSpec->channels = static_cast<Uint8>(channels);
  audioSpec->samples = FramesPerBuffer;
  audioSpec->callback = &SDL1_2AudioDevice::sdlAudioCallback;
  audioSpec->userdata = this;

  OBW_LOG(L"SDL1.2AudioDevice: Desired audioSpec: " << numInputs << L"(in) " << numOutputs
                                                      << L"(out); samplerate: " << samplerate);

  // No "obtained" spec: SDL then converts to whatever the hardware takes, so the callback always
  // sees exactly the requested 16-bit format, channel count and rate.
  if (SDL_OpenAudio(audioSpec, nullptr) < 0) {
    std::wstring error;
    UTF8File::charToWstring(SDL_GetError(), error);
    OBW_LOG(L"SDL1.2AudioDevice: Could not open audio device: " << error);
    return false;
  }

  // What SDL grants the callback is the request itself (SDL converts behind it).
  numInputs = audioSpec->channels;
  numOutputs = audioSpec->channels;
  samplerate = audioSpec->freq;

  // channels x (buffer bytes) floats: room for the two floats per frame the mixer writes whatever
  // the channel count.
  const size_t floats = static_cast<size_t>(2) * channels * channels * audioSpec->samples;
  floatBuffer = new float[floats]();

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
  delete[] floatBuffer;
  floatBuffer = nullptr;
  running = false;
}

void SDL1_2AudioDevice::shortsToFloats(const unsigned char* stream, float* out, int samples) {
  for (int i = 0; i < samples; ++i) {
    const int16_t value = static_cast<int16_t>(stream[2 * i] | (stream[2 * i + 1] << 8));
    out[i] = static_cast<float>(value / SampleScale);
  }
}

void SDL1_2AudioDevice::floatsToShorts(const float* in, unsigned char* stream, int samples) {
  for (int i = 0; i < samples; ++i) {
    const float v = in[i];
    // Clamped to -1..1 without branches; NaN fails both tests and becomes silence.
    const float clamped = v > 1.0f ? 1.0f : (v >= -1.0f ? v : (v < -1.0f ? -1.0f : 0.0f));
    const int value = static_cast<int>(clamped * SampleScale);  // truncated toward zero
    const uint16_t bits = static_cast<uint16_t>(value);
    stream[2 * i] = static_cast<unsigned char>(bits & 0xff);
    stream[2 * i + 1] = static_cast<unsigned char>(bits >> 8);
  }
}

void SDL1_2AudioDevice::sdlAudioCallback(void* userData, unsigned char* stream, int length) {
  SDL1_2AudioDevice* device = static_cast<SDL1_2AudioDevice*>(userData);
  if (!device->live.load(std::memory_order_acquire)) {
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
    device->callback->getAudio(floatBuffer, floatBuffer, n);
    fitStereo(floatBuffer, floatBuffer, n, channels);  // the mix is stereo
    floatsToShorts(floatBuffer, stream, n * channels);
    stream += n * channels * 2;
    frames -= n;
  }
}
