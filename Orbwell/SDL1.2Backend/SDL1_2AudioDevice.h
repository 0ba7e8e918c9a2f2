// SDL1_2AudioDevice: the audio output on SDL 1.2's audio functions (signed 16-bit samples, converted
// to and from floats with the factor 32767).
#pragma once

#include <atomic>
#include <cstddef>
#include <string>
#include <vector>

#include "Orbwell/sound/AudioDevice.h"

struct SDL_AudioSpec;

class SDL1_2AudioDevice : public AudioDevice {
public:
  // Stopped, asking for 0 inputs, 2 outputs at 44100 Hz.
  SDL1_2AudioDevice();
  // Stops the device when it runs.
  ~SDL1_2AudioDevice() override;

  // Not owned. Any thread, also while running: SDL's audio thread takes it up from its next block on.
  // Null while running gives silence.
  void setCallback(AudioDeviceCallback* callback) override;
  void setNumChannels(int inputs, int outputs) override;
  void setSamplerate(double samplerate) override;
  void setAPI(const std::wstring& api) override;                                    // no effect
  void setDevices(const std::wstring& input, const std::wstring& output) override;  // no effect
  // Opens SDL audio (16-bit signed, 4096 frames a buffer; SDL converts to whatever the hardware
  // takes) and unpauses it; the counts and rate then hold what SDL granted (0 channels: 2). Asserts a
  // callback; false when running already, when the request cannot be put to SDL (more than 255 or
  // fewer than 0 channels, a rate that is not finite or no int holds; logged) or when SDL fails
  // (logged), as it does while another device has SDL's one output open: that device plays on.
  bool start() override;
  // Pauses and closes SDL audio, then frees the work buffer; no callback runs after it returns.
  void stop() override;
  int getNumInputs() const override { return numInputs; }
  int getNumOutputs() const override { return numOutputs; }
  double getSamplerate() const override { return samplerate; }
  std::wstring getAPI() const override { return L"SDL 1.2"; }
  const std::vector<std::wstring>& getAvailableAPIs() const override { return availableAPIs; }
  const std::vector<std::wstring>& getAvailableInputDevices() const override { return availableInputDevices; }
  const std::vector<std::wstring>& getAvailableOutputDevices() const override { return availableOutputDevices; }
  int getChannelsForInputDevice(int) const override { return 2; }
  int getChannelsForOutputDevice(int) const override { return 2; }
  bool isRunning() const { return running; }

  // SDL's request, on SDL's audio thread: userData is the device, length is in bytes.
  static void sdlAudioCallback(void* userData, unsigned char* stream, int length);
  // Little-endian signed 16-bit to float: divided by 32767, not clamped. The buffers do not overlap.
  static void shortsToFloats(const unsigned char* stream, float* out, int samples);
  // Float to little-endian signed 16-bit: clamped to -1..1, times 32767, truncated toward zero.
  // The buffers do not overlap.
  static void floatsToShorts(const float* in, unsigned char* stream, int samples);

  // A build of the two conversions above: the portable one, and on x86-64 an AVX2 one, which the
  // two take where the processor has AVX2.
  struct Conversions {
    const char* name;
    void (*shortsToFloats)(const unsigned char* stream, float* out, int samples);
    void (*floatsToShorts)(const float* in, unsigned char* stream, int samples);
  };
  // Every build this processor can run, so that tests check each, not only the one taken here.
  static std::vector<Conversions> conversionBuilds();

  // The float work buffer handed to the callback: one for the process (SDL 1.2 has one audio
  // output), allocated by start for the granted channel count and freed by stop; null while no
  // device runs. floatBufferFloats is its length in floats (0 while null).
  static float* floatBuffer;
  static std::size_t floatBufferFloats;

private:
  SDL_AudioSpec* audioSpec = nullptr;        // owned: the request, then what SDL granted
  // Not owned. Stored with release, loaded once a block with acquire by SDL's audio thread.
  std::atomic<AudioDeviceCallback*> callback{nullptr};
  int numInputs = 0;
  int numOutputs = 2;
  double samplerate = 44100;
  std::vector<std::wstring> availableAPIs;
  std::vector<std::wstring> availableInputDevices;
  std::vector<std::wstring> availableOutputDevices;
  bool running = false;
  // Set (release) once the buffer and the granted counts are in place; SDL's audio thread, which
  // exists from the open on, serves silence until it sees it (acquire).
  std::atomic<bool> live{false};
};
