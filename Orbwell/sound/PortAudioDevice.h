// PortAudioDevice: the audio output on PortAudio V19, with the host API and the devices chosen by name.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <portaudio.h>

#include "Orbwell/sound/AudioDevice.h"

// Every operation but the stream callback belongs to the main thread, and the settings change only
// while no stream runs. PortAudio is initialised by the constructor and terminated by the destructor.
class PortAudioDevice : public AudioDevice {
public:
  // What the stream callback reads: fixed by start before the stream runs, untouched until it closes.
  struct StreamContext {
    AudioDeviceCallback* callback = nullptr;  // not owned; null plays silence
    int numInputs = 0;                        // channels of the stream's input buffer
    int numOutputs = 0;                       // channels of the stream's output buffer; 0: none
    float* scratch = nullptr;                 // 2 x scratchFrames floats, for outputs other than two
    int scratchFrames = 0;
  };

  // A host API as the name table gives it.
  struct ApiChoice {
    PaHostApiTypeId type;
    std::wstring name;
  };

  // Frames of stereo mix per pass through the scratch buffer.
  static const int ScratchFrames = 1024;

  // Initialises PortAudio (a failure is logged, and every start then fails), lists the host APIs
  // that have devices, and chooses the platform's own host API (ALSA on Linux).
  PortAudioDevice();
  // Stops a running stream, then terminates PortAudio.
  ~PortAudioDevice() override;
  PortAudioDevice(const PortAudioDevice&) = delete;
  PortAudioDevice& operator=(const PortAudioDevice&) = delete;

  void setCallback(AudioDeviceCallback* callback) override;  // not owned; read at start
  void setNumChannels(int inputs, int outputs) override;
  void setSamplerate(double samplerate) override;
  // Chooses the host API by the name table and lists its devices; an API this machine lacks stays
  // chosen (start then fails) and keeps the earlier lists.
  void setAPI(const std::wstring& name) override;
  // Device names for the next start; "Default", or a name no device has, is the API's default device.
  void setDevices(const std::wstring& input, const std::wstring& output) override;
  // Opens and starts a float stream on the chosen devices (48000 Hz where the rate is refused);
  // false when PortAudio or the API is missing, a stream runs already, or it fails to open or start
  // (logged; nothing is left open). Without a callback the stream plays silence.
  bool start() override;
  // Stops and closes the stream; no callback runs after it returns.
  void stop() override;
  int getNumInputs() const override { return numInputs; }
  int getNumOutputs() const override { return numOutputs; }
  double getSamplerate() const override { return samplerate; }
  std::wstring getAPI() const override { return apiName; }
  const std::vector<std::wstring>& getAvailableAPIs() const override { return availableAPIs; }
  const std::vector<std::wstring>& getAvailableInputDevices() const override { return availableInputDevices; }
  const std::vector<std::wstring>& getAvailableOutputDevices() const override { return availableOutputDevices; }
  // The maximum channels of a listed device; an index outside its list is a broken invariant.
  int getChannelsForInputDevice(int index) const override;
  int getChannelsForOutputDevice(int index) const override;
  bool isRunning() const { return streamRunning; }

  // PortAudio's global index of the chosen API's device of that name, else of its default input or
  // output device; paNoDevice when the API is missing.
  int getDeviceIndexFromName(const std::wstring& name, bool output) const;

  // The host API a name chooses: exact, case-sensitive names; any other is Core Audio.
  static ApiChoice chooseAPI(const std::wstring& name);
  // The rate to open at: `requested`, or 48000 when `check` answers paInvalidSampleRate for it
  // (logged, and logged again when 48000 is refused too).
  static double chooseSamplerate(double requested, const std::function<PaError(double)>& check);
  // The stream callback, on PortAudio's audio thread. userData is a StreamContext. Clears the
  // output, then has the callback mix into it (two channels) or into the scratch buffer, a chunk
  // at a time, fitted to the output's channel count. Allocates nothing, locks nothing.
  static int portAudioCallback(const void* input, void* output, unsigned long frames,
                               const PaStreamCallbackTimeInfo* timeInfo, unsigned long statusFlags,
                               void* userData);

private:
  // PortAudio's index of the chosen API, or -1 when PortAudio is not initialised or lacks it.
  PaHostApiIndex chosenApiIndex() const;

  PaStream* stream = nullptr;
  AudioDeviceCallback* callback = nullptr;  // not owned
  std::wstring inputDeviceName = L"Default";
  std::wstring outputDeviceName = L"Default";
  int numInputs = 0;
  int numOutputs = 2;
  double samplerate = 44100;
  PaHostApiTypeId hostApiType = paCoreAudio;
  std::wstring apiName;
  std::vector<std::wstring> availableAPIs;
  std::vector<std::wstring> availableInputDevices;
  std::vector<std::wstring> availableOutputDevices;
  std::vector<int> inputDeviceChannels;
  std::vector<int> outputDeviceChannels;
  bool streamRunning = false;
  bool paInitialised = false;
  StreamContext context;       // the running stream's user data
  std::vector<float> scratch;  // 2 x ScratchFrames floats, made once
};
