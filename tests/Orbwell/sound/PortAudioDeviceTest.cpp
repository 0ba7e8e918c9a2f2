// Tests of the PortAudio device without a running stream: the API name table, the sample-rate
// fallback, the stream callback on guarded buffers, and the device lists of ALSA configurations
// made by the test (none, or null devices).
#include <gtest/gtest.h>

#include <algorithm>
#include <cwchar>
#include <string>
#include <vector>

#include "Orbwell/sound/PortAudioDevice.h"
#include "PortAudioTestSupport.h"
#include "support/HelperTestSupport.h"
#include "support/LogCapture.h"

namespace {

// Adds a known stereo ramp into the buffer it is given, so an output that was not cleared first
// shows, and notes the first input sample of every call.
struct RampMix : AudioDeviceCallback {
  // The ramp runs on across calls through next, so a mix split into chunks must give the same
  // values as one made in a single call. Because it adds, leftover content in the output shifts
  // the result: a 7 left in the first float would give 8 instead of 1.
  void getAudio(float* input, float* output, int frames) override {
    for (int k = 0; k < frames; ++k) {
      output[2 * k] += left(next + k);
      output[2 * k + 1] += right(next + k);
    }
    // The test inputs count up from 0, so -1 can only mean that no input was passed.
    firstInputs.push_back(input ? input[0] : -1.0f);
    next += frames;
    ++calls;
  }
  // The first frame is already nonzero, so it can't be taken for silence, and the right side is
  // three times the left, so swapped channels show.
  static float left(int frame) { return frame + 1.0f; }
  static float right(int frame) { return 3.0f * (frame + 1); }

  int next = 0;
  int calls = 0;
  // One entry per call, which makes its length a check on how the block was split.
  std::vector<float> firstInputs;
};

// Widens one char at a time, enough for ASCII text.
std::wstring wide(const char* s) { return std::wstring(s, s + std::char_traits<char>::length(s)); }

// Three ALSA devices that all take any stream: "second", "third" and the default.
const char* const ThreeNullDevices =
    "pcm.!default { type null }\npcm.second { type null }\npcm.third { type null }\n";

}  // namespace

// Both the short and the full names are accepted and lead to the same full name. A different case,
// a trailing space, an unknown word or an empty string falls through to Core Audio instead of
// failing.
TEST(PortAudioDevice, ApiNamesMatchExactlyAndAnyOtherIsCoreAudio) {
  struct Case {
    const wchar_t* name;
    PaHostApiTypeId type;
    const wchar_t* apiName;
  };
  const Case cases[] = {
      {L"DirectSound", paDirectSound, L"Windows DirectSound"},
      {L"Windows DirectSound", paDirectSound, L"Windows DirectSound"},
      {L"ASIO", paASIO, L"ASIO"},
      {L"MME", paMME, L"MME"},
      {L"WDM", paWDMKS, L"Windows WDM-KS"},
      {L"Windows WDM-KS", paWDMKS, L"Windows WDM-KS"},
      {L"WASAPI", paWASAPI, L"Windows WASAPI"},
      {L"Windows WASAPI", paWASAPI, L"Windows WASAPI"},
      {L"ALSA", paALSA, L"ALSA"},
      {L"JACK", paJACK, L"JACK Audio Connection Kit"},
      {L"JACK Audio Connection Kit", paJACK, L"JACK Audio Connection Kit"},
      {L"OSS", paOSS, L"OSS"},
      {L"CoreAudio", paCoreAudio, L"Core Audio"},
      {L"Core Audio", paCoreAudio, L"Core Audio"},
      {L"windows wasapi", paCoreAudio, L"Core Audio"},
      {L"alsa", paCoreAudio, L"Core Audio"},
      {L"ALSA ", paCoreAudio, L"Core Audio"},
      {L"SDL", paCoreAudio, L"Core Audio"},
      {L"", paCoreAudio, L"Core Audio"},
  };
  for (const Case& c : cases) {
    const PortAudioDevice::ApiChoice choice = PortAudioDevice::chooseAPI(c.name);
    // The name is narrowed for printing only; the quotes make the empty string and the trailing
    // space visible in a failure.
    EXPECT_EQ(c.type, choice.type) << "'" << std::string(c.name, c.name + wcslen(c.name)) << "'";
    EXPECT_EQ(std::wstring(c.apiName), choice.name);
  }
}

// Only paInvalidSampleRate counts as a refusal. Any other error keeps the requested rate, and
// 48000 is chosen even when it is refused too, with a second message.
TEST(PortAudioDevice, SamplerateFallsBackTo48000OnlyWhenTheRateIsRefused) {
  struct Case {
    const char* what;
    double requested;
    PaError at48000;
    PaError atRequested;
    double chosen;
    // The rates in the order they are tried; an accepted rate must not lead to a question about
    // 48000.
    std::vector<double> asked;
    // The message has 44100 in its fixed text, so the case that asks for 22050 expects the same
    // words.
    int fallbackMessages;
    int eitherMessages;
  };
  const Case cases[] = {
      {"accepted", 44100, paNoError, paNoError, 44100, {44100}, 0, 0},
      {"44100 refused", 44100, paNoError, paInvalidSampleRate, 48000, {44100, 48000}, 1, 0},
      {"both refused", 44100, paInvalidSampleRate, paInvalidSampleRate, 48000, {44100, 48000}, 1, 1},
      {"another error is no refusal", 44100, paNoError, paInvalidDevice, 44100, {44100}, 0, 0},
      {"another rate refused", 22050, paNoError, paInvalidSampleRate, 48000, {22050, 48000}, 1, 0},
  };
  for (const Case& c : cases) {
    LogCapture log;
    std::vector<double> asked;
    // The lambda takes the place of the device query: it records each rate and answers from the
    // table.
    const double chosen = PortAudioDevice::chooseSamplerate(c.requested, [&](double rate) {
      asked.push_back(rate);
      return rate == 48000 ? c.at48000 : c.atRequested;
    });
    EXPECT_EQ(c.chosen, chosen) << c.what;
    EXPECT_EQ(c.asked, asked) << c.what;
    EXPECT_EQ(c.fallbackMessages, log.countStartingWith(L"44100Hz samplerate not supported, using 48000Hz.")) << c.what;
    EXPECT_EQ(c.eitherMessages, log.countStartingWith(L"48000Hz not supported either?")) << c.what;
    // The two counts must add up to the whole log, which rules out further messages.
    EXPECT_EQ(static_cast<size_t>(c.fallbackMessages + c.eitherMessages), log.messages.size()) << c.what;
  }
}

// The callback writes exactly the stream's output buffer, whatever its channel count: canaries on
// both sides stay, the body holds the mix fitted to the channels, and a mix through the scratch
// buffer goes a chunk at a time with the input advancing alongside.
TEST(PortAudioDevice, CallbackFillsExactlyTheStreamsBuffer) {
  struct Case {
    int outputs;
    int inputs;
    bool withCallback;
  };
  const Case cases[] = {
      {2, 0, true}, {1, 0, true}, {6, 0, true}, {0, 1, true}, {1, 2, true}, {2, 2, true},
      {2, 0, false}, {1, 0, false}, {0, 1, false},
  };
  // Not a multiple of the scratch size, so the last pass is a short one.
  const int frames = 37;
  const int scratchFrames = 16;  // 37 frames take three passes: 16, 16 and 5
  const int guard = 2 * frames;  // wide enough to take a stereo-sized write into one channel
  // Far above the ramp's largest value, 3 * 37 = 111, so the mix can't produce it by chance.
  const float canary = 12345.0f;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.outputs << " outputs, " << c.inputs << " inputs, "
                                    << (c.withCallback ? "a callback" : "no callback"));
    // Layout is guard, body, guard. With no outputs the body is empty and the two guards meet.
    std::vector<float> buffer(guard + c.outputs * frames + guard, 7.0f);  // the body starts as garbage
    std::fill(buffer.begin(), buffer.begin() + guard, canary);
    std::fill(buffer.end() - guard, buffer.end(), canary);
    std::vector<float> input(c.inputs * frames);
    for (size_t i = 0; i < input.size(); ++i) input[i] = static_cast<float>(i);
    // Room for 16 stereo frames, followed by a guard of its own.
    std::vector<float> scratch(2 * scratchFrames + guard, canary);

    RampMix mix;
    PortAudioDevice::StreamContext context;
    // Without a callback the garbage in the body still has to be replaced by silence.
    context.callback = c.withCallback ? &mix : nullptr;
    context.numInputs = c.inputs;
    context.numOutputs = c.outputs;
    context.scratch = scratch.data();
    context.scratchFrames = scratchFrames;
    // An input-only stream has no output buffer, yet the mix must still run, through the scratch
    // buffer, so that its input is consumed.
    float* out = c.outputs > 0 ? buffer.data() + guard : nullptr;
    const int result = PortAudioDevice::portAudioCallback(c.inputs > 0 ? input.data() : nullptr, out, frames,
                                                          nullptr, 0, &context);
    // Any other result would end the stream.
    EXPECT_EQ(paContinue, result);

    for (int i = 0; i < guard; ++i) {
      EXPECT_EQ(canary, buffer[i]) << "before the buffer, " << i;
      EXPECT_EQ(canary, buffer[buffer.size() - guard + i]) << "after the buffer, " << i;
      EXPECT_EQ(canary, scratch[2 * scratchFrames + i]) << "after the scratch, " << i;
    }
    for (int k = 0; k < frames && c.outputs > 0; ++k) {
      const float* frame = buffer.data() + guard + k * c.outputs;
      const float l = c.withCallback ? RampMix::left(k) : 0.0f;
      const float r = c.withCallback ? RampMix::right(k) : 0.0f;
      // One channel gets the average of both sides: frame 0 is 0.5 * (1 + 3) = 2.
      if (c.outputs == 1) {
        EXPECT_EQ(0.5f * (l + r), frame[0]) << "frame " << k;
        continue;
      }
      EXPECT_EQ(l, frame[0]) << "frame " << k;
      EXPECT_EQ(r, frame[1]) << "frame " << k;
      // Channels beyond the first two are silent, not left as they were.
      for (int ch = 2; ch < c.outputs; ++ch) EXPECT_EQ(0.0f, frame[ch]) << "frame " << k << " channel " << ch;
    }
    if (!c.withCallback) continue;
    EXPECT_EQ(frames, mix.next) << "every frame mixed once";
    std::vector<float> expectedInputs;
    // Only a stereo stream matches the mix's own format and can be filled in place.
    if (c.outputs == 2) {
      expectedInputs.push_back(c.inputs > 0 ? 0.0f : -1.0f);  // the stream's own buffers, in one call
    } else {
      // Chunks start at frames 0, 16 and 32. With two interleaved inputs their first samples are
      // 0, 32 and 64, so stepping by frames instead of samples would show.
      for (int start = 0; start < frames; start += scratchFrames)
        expectedInputs.push_back(c.inputs > 0 ? static_cast<float>(start * c.inputs) : -1.0f);
    }
    EXPECT_EQ(expectedInputs, mix.firstInputs);
  }
}

// With no sound card and ALSA's own configuration PortAudio still comes up; a start finds no
// device to open, says so, and leaves nothing open or running.
TEST(PortAudioDevice, WithoutASoundCardItListsNothingAndFailsToStartCleanly) {
  // Real hardware would add devices and make the empty lists below wrong.
  if (helpertest::pathExists("/dev/snd")) GTEST_SKIP() << "this machine has a sound card";
  // Declared ahead of the device, so the configuration is in place when PortAudio starts up and
  // outlives the device.
  patest::AudioWorld world("");
  LogCapture log;
  RampMix mix;
  {
    PortAudioDevice device;
    EXPECT_EQ(0, log.countStartingWith(L"PortAudioDevice Error: Could not initialise."));
    // No API was asked for: the constructor settles on ALSA and logs its lists by itself.
    EXPECT_EQ(L"ALSA", device.getAPI());
    EXPECT_EQ(1, log.countStartingWith(L"PortAudioDevice: API set to ALSA"));
    EXPECT_EQ(1, log.countStartingWith(L"PortAudioDevice: Devices for ALSA API follow"));
    EXPECT_TRUE(device.getAvailableAPIs().empty()) << "no API has a device";
    EXPECT_TRUE(device.getAvailableInputDevices().empty());
    EXPECT_TRUE(device.getAvailableOutputDevices().empty());
    EXPECT_EQ(paNoDevice, device.getDeviceIndexFromName(L"Default", true));

    // Taken before the attempts, so a thread left over from a failed start would raise the later
    // count.
    const int threads = patest::threadCount();
    device.setCallback(&mix);
    // The second attempt must behave just like the first, which shows that a failed start leaves
    // no state behind.
    for (int attempt = 0; attempt < 2; ++attempt) {
      log.messages.clear();
      EXPECT_FALSE(device.start()) << "attempt " << attempt;
      EXPECT_FALSE(device.isRunning());
      // The whole log in order. Index -1 is paNoDevice, and the last line is PortAudio's own text
      // for the error, fetched here so that the test doesn't fix its wording.
      const std::vector<std::wstring> expected = {
          L"PortAudioDevice: Using ALSA API.",
          L"PortAudioDevice: Input device index = -1",
          L"PortAudioDevice: Output device index = -1",
          L"PortAudioDevice Error: Could not open stream.",
          wide(Pa_GetErrorText(paInvalidDevice)),
      };
      EXPECT_EQ(expected, log.messages) << "attempt " << attempt;
    }
    EXPECT_EQ(threads, patest::threadCount()) << "no stream thread";
    device.stop();  // nothing runs: nothing happens
  }
  // Checked after the device is destroyed, so a late callback would count too.
  EXPECT_EQ(0, mix.calls);
}

TEST(PortAudioDevice, ListsTheApisDevicesAndFindsThemByExactName) {
  patest::AudioWorld world(ThreeNullDevices);
  LogCapture log;
  PortAudioDevice device;
  const std::vector<std::wstring>& apis = device.getAvailableAPIs();
  EXPECT_NE(apis.end(), std::find(apis.begin(), apis.end(), L"ALSA"));

  // Every one of the three takes input and output; the default is listed under its ALSA name.
  for (const std::vector<std::wstring>* list : {&device.getAvailableInputDevices(), &device.getAvailableOutputDevices()}) {
    // Sorted in a copy because the order in which the devices are listed isn't part of the test.
    std::vector<std::wstring> sorted = *list;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ((std::vector<std::wstring>{L"default", L"second", L"third"}), sorted);
  }
  // Here i is a position in the device lists, not a PortAudio device index.
  for (int i = 0; i < 3; ++i) {
    EXPECT_GE(device.getChannelsForInputDevice(i), 2);
    EXPECT_GE(device.getChannelsForOutputDevice(i), 2);
  }
  // Three lines of each kind also means that the lists were logged once only.
  EXPECT_EQ(3, log.countStartingWith(L"\tInput: "));
  EXPECT_EQ(3, log.countStartingWith(L"\tOutput: "));

  // These results are PortAudio's own indices, as the Pa_GetDeviceInfo calls below need. Both
  // values of the second argument find the same device, since each one serves input and output.
  const int second = device.getDeviceIndexFromName(L"second", true);
  const int third = device.getDeviceIndexFromName(L"third", false);
  const int byDefault = device.getDeviceIndexFromName(L"Default", true);
  // Fatal checks, because Pa_GetDeviceInfo returns null for an index out of range and its result
  // is dereferenced below.
  ASSERT_GE(second, 0);
  ASSERT_GE(third, 0);
  ASSERT_GE(byDefault, 0);
  EXPECT_NE(second, third);
  EXPECT_NE(second, byDefault);
  EXPECT_NE(third, byDefault);
  // Wrapped in std::string so that the characters are compared and not the pointers.
  EXPECT_EQ(std::string("second"), Pa_GetDeviceInfo(second)->name);
  EXPECT_EQ(std::string("third"), Pa_GetDeviceInfo(third)->name);
  EXPECT_EQ(second, device.getDeviceIndexFromName(L"second", false));
  EXPECT_EQ(byDefault, device.getDeviceIndexFromName(L"Default", false));
  EXPECT_EQ(byDefault, device.getDeviceIndexFromName(L"default", true)) << "its ALSA name";
  // A name that doesn't match exactly gives the default device rather than an error.
  for (const wchar_t* other : {L"Second", L"second ", L"nosuch", L""})
    EXPECT_EQ(byDefault, device.getDeviceIndexFromName(other, true)) << "no device is named so";
  const std::vector<std::wstring>& outputs = device.getAvailableOutputDevices();
  // The channel lookup needs the position in the list, while the id in the log line is the
  // PortAudio index; the two may differ.
  const int listed = static_cast<int>(std::find(outputs.begin(), outputs.end(), L"second") - outputs.begin());
  EXPECT_EQ(1, log.countStartingWith(L"\tOutput: second:channels=" +
                                     std::to_wstring(device.getChannelsForOutputDevice(listed)) + L":id=" +
                                     std::to_wstring(second)));
}

// An API this machine lacks (PortAudio answers a negative index for it) stays chosen by name,
// keeps the earlier lists, finds no device and makes start refuse before anything is opened.
TEST(PortAudioDevice, AnAbsentApiKeepsTheListsAndRefusesToStart) {
  patest::AudioWorld world(ThreeNullDevices);
  PortAudioDevice device;
  // Copies, not references, so that they keep the first state while setAPI runs.
  const std::vector<std::wstring> outputs = device.getAvailableOutputDevices();
  const std::vector<std::wstring> inputs = device.getAvailableInputDevices();
  ASSERT_EQ(3u, outputs.size());
  std::vector<int> channels;
  for (int i = 0; i < 3; ++i) channels.push_back(device.getChannelsForOutputDevice(i));
  RampMix mix;
  device.setCallback(&mix);

  // The lower-case "alsa" belongs here because inexact names resolve to Core Audio, which is
  // absent as well.
  for (const wchar_t* name : {L"CoreAudio", L"WASAPI", L"alsa"}) {
    LogCapture log;
    device.setAPI(name);
    const std::wstring apiName = PortAudioDevice::chooseAPI(name).name;
    EXPECT_EQ(apiName, device.getAPI());
    EXPECT_EQ((std::vector<std::wstring>{L"PortAudioDevice: API set to " + apiName,
                                         L"PortAudioDevice: Unable to set\tAPI to " + apiName}),
              log.messages);
    // The lists still show the ALSA devices, but the lookups below answer paNoDevice even for
    // "second", which is among them: they go by the chosen API and not by the lists.
    EXPECT_EQ(outputs, device.getAvailableOutputDevices());
    EXPECT_EQ(inputs, device.getAvailableInputDevices());
    for (int i = 0; i < 3; ++i) EXPECT_EQ(channels[i], device.getChannelsForOutputDevice(i));
    EXPECT_EQ(paNoDevice, device.getDeviceIndexFromName(L"Default", true));
    EXPECT_EQ(paNoDevice, device.getDeviceIndexFromName(L"second", false));
    log.messages.clear();
    EXPECT_FALSE(device.start());
    EXPECT_FALSE(device.isRunning());
    EXPECT_TRUE(log.messages.empty()) << "refused before anything is tried";
  }
  // Going back to a present API restores lookups on the same object; no new device is needed.
  device.setAPI(L"ALSA");
  EXPECT_EQ(L"ALSA", device.getAPI());
  EXPECT_EQ(outputs, device.getAvailableOutputDevices());
  EXPECT_GE(device.getDeviceIndexFromName(L"second", true), 0);
  EXPECT_EQ(0, mix.calls);
}

// The accessors take list positions from 0 to size - 1 and stop the process on anything else, so
// callers must check the range first. With three devices, 2 is the last valid position and 3 the
// first bad one.
TEST(PortAudioDeviceDeathTest, ChannelLookupOutsideTheListsIsABrokenInvariant) {
  // The fast style forks at each statement: a re-run child would leave its own temporary home behind.
  GTEST_FLAG_SET(death_test_style, "fast");
  patest::AudioWorld world(ThreeNullDevices);
  PortAudioDevice device;
  ASSERT_EQ(3u, device.getAvailableOutputDevices().size());
  EXPECT_GE(device.getChannelsForOutputDevice(2), 2);
  // The statement runs in a child process, so the device here survives for the next check. The
  // pattern is the text of the failed condition, with its call parentheses escaped for the regular
  // expression; renaming the vector breaks it.
  EXPECT_DEATH(device.getChannelsForOutputDevice(3), "index < static_cast<int>\\(outputDeviceChannels.size\\(\\)\\)");
  EXPECT_DEATH(device.getChannelsForOutputDevice(-1), "index >= 0");
  EXPECT_DEATH(device.getChannelsForInputDevice(3), "index < static_cast<int>\\(inputDeviceChannels.size\\(\\)\\)");
}
