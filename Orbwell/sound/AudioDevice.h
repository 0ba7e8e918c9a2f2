// AudioDevice: the audio output device, which asks an AudioDeviceCallback for every block of samples.
// Samples are 32-bit floats in -1..1, interleaved by channel; every count is in frames.
#pragma once

#include <string>
#include <vector>

class AudioDeviceCallback {
public:
  virtual ~AudioDeviceCallback() {}
  // Fills `output` (frames x channels floats); called on the device's audio thread.
  virtual void getAudio(float* input, float* output, int frames) = 0;
};

class AudioDevice {
public:
  virtual ~AudioDevice() {}

  // Settings, main thread, while stopped.
  virtual void setCallback(AudioDeviceCallback* callback) = 0;  // not owned
  virtual void setNumChannels(int inputs, int outputs) = 0;
  virtual void setSamplerate(double samplerate) = 0;
  virtual void setAPI(const std::wstring& api) = 0;
  virtual void setDevices(const std::wstring& input, const std::wstring& output) = 0;
  // Opens the output and starts calling the callback; true on success. Needs a callback.
  virtual bool start() = 0;
  // Stops calling the callback (no callback runs after it returns) and closes the output.
  virtual void stop() = 0;
  virtual int getNumInputs() const = 0;
  virtual int getNumOutputs() const = 0;
  virtual double getSamplerate() const = 0;
  virtual std::wstring getAPI() const = 0;
  virtual const std::vector<std::wstring>& getAvailableAPIs() const = 0;
  virtual const std::vector<std::wstring>& getAvailableInputDevices() const = 0;
  virtual const std::vector<std::wstring>& getAvailableOutputDevices() const = 0;
  virtual int getChannelsForInputDevice(int index) const = 0;
  virtual int getChannelsForOutputDevice(int index) const = 0;
};
