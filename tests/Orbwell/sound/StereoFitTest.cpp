// Tests of fitting the stereo mix to other channel counts, into another buffer and in place.
#include <gtest/gtest.h>

#include <vector>

#include "Orbwell/sound/StereoFit.h"

TEST(StereoFit, FoldsCopiesAndSpreadsIntoAnotherBufferAndInPlace) {
  const int frames = 5;
  std::vector<float> stereo;
  for (int k = 0; k < frames; ++k) {
    stereo.push_back(k + 1.0f);         // left
    stereo.push_back(3.0f * (k + 1));   // right
  }
  for (int channels : {1, 2, 3, 6}) {
    std::vector<float> expected;
    for (int k = 0; k < frames; ++k) {
      const float left = stereo[2 * k], right = stereo[2 * k + 1];
      if (channels == 1) {
        expected.push_back(0.5f * (left + right));
        continue;
      }
      expected.push_back(left);
      expected.push_back(right);
      for (int c = 2; c < channels; ++c) expected.push_back(0.0f);
    }
    std::vector<float> out(frames * channels, -9.0f);
    fitStereo(stereo.data(), out.data(), frames, channels);
    EXPECT_EQ(expected, out) << channels << " channels, another buffer";

    // In place: the buffer holds the stereo mix at its start and room for the wider output.
    std::vector<float> inPlace(frames * (channels > 2 ? channels : 2), -9.0f);
    std::copy(stereo.begin(), stereo.end(), inPlace.begin());
    fitStereo(inPlace.data(), inPlace.data(), frames, channels);
    inPlace.resize(frames * channels);
    EXPECT_EQ(expected, inPlace) << channels << " channels, in place";
  }
}
