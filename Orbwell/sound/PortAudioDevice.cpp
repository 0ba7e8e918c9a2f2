// PortAudioDevice: host API and device choice by name, the float stream and its callback.
#include "Orbwell/sound/PortAudioDevice.h"

#include <cassert>
#include <cstring>

#include "Orbwell/helper/DebugLogFile.h"
#include "Orbwell/helper/UTF8File.h"
#include "Orbwell/sound/StereoFit.h"

namespace {

// The platform's own host API, chosen at construction.
const wchar_t* platformAPIName() {
#ifdef __APPLE__
  // chooseAPI has no row for this spelling, so it reaches Core Audio through that function's final
  // return. Adding a different fallback there would also change the default on this platform.
  return L"CoreAudio";
#else
  return L"ALSA";
#endif
}

std::wstring wideName(const char* utf8) {
  std::wstring out;
  // A null name becomes an empty string here, so callers can pass PortAudio's name and error text
  // pointers without testing them first.
  UTF8File::charToWstring(utf8 ? utf8 : "", out);
  return out;
}

// Returns null for a type without a row, which start takes as the cue to log the numeric type ID
// instead.
const wchar_t* usingMessage(PaHostApiTypeId type) {
  switch (type) {
    case paDirectSound: return L"PortAudioDevice: Using DirectSound API.";
    case paMME: return L"PortAudioDevice: Using MME API.";
    case paASIO: return L"PortAudioDevice: Using ASIO API.";
    case paCoreAudio: return L"PortAudioDevice: Using CoreAudio API.";
    case paOSS: return L"PortAudioDevice: Using OSS API.";
    case paALSA: return L"PortAudioDevice: Using ALSA API.";
    case paWDMKS: return L"PortAudioDevice: Using WDM API.";
    case paJACK: return L"PortAudioDevice: Using JACK API.";
    case paWASAPI: return L"PortAudioDevice: Using WASAPI API.";
    default: return nullptr;
  }
}

// One direction of the stream: interleaved floats at the device's low latency (none without a device).
PaStreamParameters streamParameters(int device, int channels, bool output) {
  PaStreamParameters parameters;
  // Zeroing first matters for suggestedLatency, which is assigned below only when device
  // information was found.
  std::memset(&parameters, 0, sizeof(parameters));
  parameters.device = device;
  parameters.channelCount = channels;
  parameters.sampleFormat = paFloat32;
  // paNoDevice is negative, so a missing device skips the lookup and keeps a latency of 0.
  const PaDeviceInfo* info = device >= 0 ? Pa_GetDeviceInfo(device) : nullptr;
  if (info) parameters.suggestedLatency = output ? info->defaultLowOutputLatency : info->defaultLowInputLatency;
  parameters.hostApiSpecificStreamInfo = nullptr;
  return parameters;
}

}  // namespace

// The scratch buffer gets its final size here, 2 x 1024 = 2048 floats, so that the callback never
// has to allocate and the pointer start puts in the context stays valid while the stream runs.
PortAudioDevice::PortAudioDevice() : scratch(2 * ScratchFrames, 0.0f) {
  if (Pa_Initialize() != paNoError) {
    OBW_LOG(L"PortAudioDevice Error: Could not initialise.");
  } else {
    paInitialised = true;
    // PortAudio reports a failure here as a negative count, in which case the loop body never runs
    // and the list stays empty.
    const PaHostApiIndex count = Pa_GetHostApiCount();
    for (PaHostApiIndex i = 0; i < count; ++i) {
      const PaHostApiInfo* info = Pa_GetHostApiInfo(i);
      if (info && info->deviceCount > 0) availableAPIs.push_back(wideName(info->name));
    }
  }
  // Runs even when initialisation failed: the type and name are still recorded, and chosenApiIndex
  // then answers -1, so no device is queried.
  setAPI(platformAPIName());
}

PortAudioDevice::~PortAudioDevice() {
  // The stream has to be stopped before Pa_Terminate, because stop still calls PortAudio and the
  // callback may still be using the context held in this object.
  if (streamRunning) stop();
  if (paInitialised) Pa_Terminate();
}

// A running stream keeps its old callback, since start copies this pointer into the context and
// the audio thread reads only that copy.
void PortAudioDevice::setCallback(AudioDeviceCallback* newCallback) { callback = newCallback; }

void PortAudioDevice::setNumChannels(int inputs, int outputs) {
  numInputs = inputs;
  numOutputs = outputs;
}

void PortAudioDevice::setSamplerate(double rate) { samplerate = rate; }

void PortAudioDevice::setDevices(const std::wstring& input, const std::wstring& output) {
  inputDeviceName = input;
  outputDeviceName = output;
}

// Short and full names are both accepted, and each returned name maps back to the same row or
// fallback, so the result of getAPI can be passed to setAPI again. For example, "WASAPI" gives
// "Windows WASAPI", which chooses paWASAPI as well.
PortAudioDevice::ApiChoice PortAudioDevice::chooseAPI(const std::wstring& name) {
  if (name == L"DirectSound" || name == L"Windows DirectSound") return {paDirectSound, L"Windows DirectSound"};
  if (name == L"ASIO") return {paASIO, L"ASIO"};
  if (name == L"MME") return {paMME, L"MME"};
  if (name == L"WDM" || name == L"Windows WDM-KS") return {paWDMKS, L"Windows WDM-KS"};
  if (name == L"WASAPI" || name == L"Windows WASAPI") return {paWASAPI, L"Windows WASAPI"};
  if (name == L"ALSA") return {paALSA, L"ALSA"};
  if (name == L"JACK" || name == L"JACK Audio Connection Kit") return {paJACK, L"JACK Audio Connection Kit"};
  if (name == L"OSS") return {paOSS, L"OSS"};
  return {paCoreAudio, L"Core Audio"};
}

PaHostApiIndex PortAudioDevice::chosenApiIndex() const {
  if (!paInitialised) return -1;
  // A negative answer is PortAudio's error code for an API this machine lacks.
  const PaHostApiIndex index = Pa_HostApiTypeIdToHostApiIndex(hostApiType);
  // The second test lets callers use the API information for a non-negative index without checking
  // it for null.
  if (index < 0 || !Pa_GetHostApiInfo(index)) return -1;
  return index;
}

void PortAudioDevice::setAPI(const std::wstring& name) {
  const ApiChoice choice = chooseAPI(name);
  hostApiType = choice.type;
  apiName = choice.name;
  OBW_LOG(L"PortAudioDevice: API set to " << apiName);

  const PaHostApiIndex apiIndex = chosenApiIndex();
  if (apiIndex < 0) {
    OBW_LOG(L"PortAudioDevice: Unable to set\tAPI to " << apiName);
    return;
  }
  // Names and channel counts are parallel lists, so all four are emptied together and refilled in
  // step; otherwise a list position would pair a name with another device's channels.
  availableInputDevices.clear();
  availableOutputDevices.clear();
  inputDeviceChannels.clear();
  outputDeviceChannels.clear();
  OBW_LOG(L"PortAudioDevice: Devices for " << apiName << L" API follow");

  const PaHostApiInfo* api = Pa_GetHostApiInfo(apiIndex);
  for (int i = 0; i < api->deviceCount; ++i) {
    // i counts only within this host API, while Pa_GetDeviceInfo needs PortAudio's global index.
    const PaDeviceIndex index = Pa_HostApiDeviceIndexToDeviceIndex(apiIndex, i);
    const PaDeviceInfo* info = index >= 0 ? Pa_GetDeviceInfo(index) : nullptr;
    if (!info) continue;
    const std::wstring deviceName = wideName(info->name);
    // A device with both directions enters both lists, and one with a single direction enters one,
    // so a list position is neither i nor the global index.
    if (info->maxInputChannels > 0) {
      availableInputDevices.push_back(deviceName);
      inputDeviceChannels.push_back(info->maxInputChannels);
      OBW_LOG(L"\tInput: " << deviceName << L":channels=" << info->maxInputChannels << L":id=" << index);
    }
    if (info->maxOutputChannels > 0) {
      availableOutputDevices.push_back(deviceName);
      outputDeviceChannels.push_back(info->maxOutputChannels);
      OBW_LOG(L"\tOutput: " << deviceName << L":channels=" << info->maxOutputChannels << L":id=" << index);
    }
  }
}

int PortAudioDevice::getChannelsForInputDevice(int index) const {
  // The index is a position in getAvailableInputDevices, not PortAudio's device index.
  assert(index >= 0 && index < static_cast<int>(inputDeviceChannels.size()));
  return inputDeviceChannels[index];
}

int PortAudioDevice::getChannelsForOutputDevice(int index) const {
  assert(index >= 0 && index < static_cast<int>(outputDeviceChannels.size()));
  return outputDeviceChannels[index];
}

int PortAudioDevice::getDeviceIndexFromName(const std::wstring& name, bool output) const {
  const PaHostApiIndex apiIndex = chosenApiIndex();
  if (apiIndex < 0) return paNoDevice;
  const PaHostApiInfo* api = Pa_GetHostApiInfo(apiIndex);
  if (name != L"Default") {
    std::string utf8;
    // PortAudio's names are UTF-8, so the wanted name is converted once and compared by bytes. If
    // it cannot be encoded, nothing matches and the default device is returned. Among devices with
    // equal names the first one wins.
    const bool encoded = UTF8File::encodeUTF8(name, utf8);
    for (int i = 0; i < api->deviceCount; ++i) {
      const PaDeviceIndex index = Pa_HostApiDeviceIndexToDeviceIndex(apiIndex, i);
      const PaDeviceInfo* info = index >= 0 ? Pa_GetDeviceInfo(index) : nullptr;
      if (encoded && info && info->name && utf8 == info->name) return index;
    }
  }
  return output ? api->defaultOutputDevice : api->defaultInputDevice;
}

double PortAudioDevice::chooseSamplerate(double requested, const std::function<PaError(double)>& check) {
  // Only paInvalidSampleRate changes the rate. Any other error keeps the requested rate and is
  // left for Pa_OpenStream to report.
  if (check(requested) != paInvalidSampleRate) return requested;
  OBW_LOG(L"44100Hz samplerate not supported, using 48000Hz.");
  // This second answer affects only the log; 48000 is returned either way, and opening the stream
  // decides the outcome.
  if (check(48000) == paInvalidSampleRate) OBW_LOG(L"48000Hz not supported either?");
  return 48000;
}

bool PortAudioDevice::start() {
  if (!paInitialised || streamRunning || chosenApiIndex() < 0) return false;

  if (const wchar_t* message = usingMessage(hostApiType)) {
    OBW_LOG(message);
  } else {
    OBW_LOG(L"PortAudioDevice: Using unknown API. Type ID = " << static_cast<int>(hostApiType));
  }

  const PaStreamParameters inputParameters =
      streamParameters(getDeviceIndexFromName(inputDeviceName, false), numInputs, false);
  OBW_LOG(L"PortAudioDevice: Input device index = " << inputParameters.device);
  const PaStreamParameters outputParameters =
      streamParameters(getDeviceIndexFromName(outputDeviceName, true), numOutputs, true);
  OBW_LOG(L"PortAudioDevice: Output device index = " << outputParameters.device);

  // The result replaces the member, so getSamplerate reports the rate used for opening, and after
  // a fallback the next start asks for 48000 first.
  samplerate = chooseSamplerate(
      samplerate, [&outputParameters](double rate) { return Pa_IsFormatSupported(nullptr, &outputParameters, rate); });

  // The callback reads only this, and only from the stream's start until its close.
  context.callback = callback;
  // The callback multiplies by these counts to step through its buffers, so negative settings are
  // stored as 0.
  context.numInputs = numInputs > 0 ? numInputs : 0;
  context.numOutputs = numOutputs > 0 ? numOutputs : 0;
  context.scratch = scratch.data();
  context.scratchFrames = ScratchFrames;

  // A direction without channels is passed as null, which opens the stream one-way. With an
  // unspecified buffer size, the frame count may differ from one callback to the next, hence the
  // chunk loop in portAudioCallback.
  const PaError opened = Pa_OpenStream(&stream, numInputs >= 1 ? &inputParameters : nullptr,
                                       numOutputs >= 1 ? &outputParameters : nullptr, samplerate,
                                       paFramesPerBufferUnspecified, paNoFlag, &PortAudioDevice::portAudioCallback,
                                       &context);
  if (opened != paNoError) {
    stream = nullptr;
    OBW_LOG(L"PortAudioDevice Error: Could not open stream.");
    OBW_LOG(wideName(Pa_GetErrorText(opened)));
    return false;
  }
  if (Pa_StartStream(stream) != paNoError) {
    OBW_LOG(L"PortAudioDevice Error: Could not start stream.");
    // The stream is already open at this point, so it must be closed here: streamRunning is still
    // false, and stop would return without doing so.
    Pa_CloseStream(stream);
    stream = nullptr;
    return false;
  }
  OBW_LOG(L"PortAudioDevice: Stream started successfully");
  streamRunning = true;
  return true;
}

void PortAudioDevice::stop() {
  if (!paInitialised || !streamRunning) return;
  Pa_StopStream(stream);  // returns once the callback has run for the last time
  Pa_CloseStream(stream);
  stream = nullptr;
  streamRunning = false;
}

int PortAudioDevice::portAudioCallback(const void* input, void* output, unsigned long frames,
                                       const PaStreamCallbackTimeInfo*, unsigned long, void* userData) {
  const StreamContext* context = static_cast<const StreamContext*>(userData);
  assert(context);
  float* out = static_cast<float*>(output);
  const int channels = out ? context->numOutputs : 0;
  // Clearing comes before the callback test, so a stream without a callback outputs silence
  // instead of whatever the buffer held.
  if (out) std::memset(out, 0, sizeof(float) * channels * frames);
  if (!context->callback) return paContinue;

  // The callback interface takes a writable input; the mixer only ever reads it.
  float* in = const_cast<float*>(static_cast<const float*>(input));
  // Two channels already match the mix layout, so the whole block is mixed straight into the
  // device's buffer, whatever its length.
  if (channels == 2) {
    context->callback->getAudio(in, out, static_cast<int>(frames));
    return paContinue;
  }
  // The mix is stereo: any other output (one channel, more, or none) takes it through the scratch.
  assert(context->scratch && context->scratchFrames > 0);
  unsigned long done = 0;
  // Splits the block into passes that fit the scratch buffer: 2500 frames become 1024, 1024 and
  // 452.
  while (done < frames) {
    const unsigned long left = frames - done;
    const int n = left < static_cast<unsigned long>(context->scratchFrames) ? static_cast<int>(left)
                                                                             : context->scratchFrames;
    // The voices add to what the buffer holds, so without this the previous pass would be heard
    // again in the next one.
    std::memset(context->scratch, 0, sizeof(float) * 2 * n);
    // The mix is requested even without an output buffer, which keeps playback positions moving.
    // Input advances by its own channel count: after 1024 frames of mono input, the next pass
    // starts 1024 floats in.
    context->callback->getAudio(in ? in + done * context->numInputs : nullptr, context->scratch, n);
    if (out) fitStereo(context->scratch, out + done * channels, n, channels);
    done += n;
  }
  return paContinue;
}
