// StereoFit: folds or spreads a stereo mix to the output's channel count.
#include "Orbwell/sound/StereoFit.h"

void fitStereo(const float* stereo, float* out, int frames, int channels) {
  if (channels == 1) {
    // Front to back: frame k reads 2k and 2k+1, never behind what was written.
    for (int k = 0; k < frames; ++k) out[k] = 0.5f * (stereo[2 * k] + stereo[2 * k + 1]);
  } else if (channels == 2) {
    if (out != stereo) {
      for (int i = 0; i < 2 * frames; ++i) out[i] = stereo[i];
    }
  } else if (channels > 2) {
    // Back to front: frame k is written at k * channels, never ahead of what is still to be read.
    for (int k = frames - 1; k >= 0; --k) {
      const float left = stereo[2 * k];
      const float right = stereo[2 * k + 1];
      for (int c = channels - 1; c >= 2; --c) out[k * channels + c] = 0.0f;
      out[k * channels + 1] = right;
      out[k * channels] = left;
    }
  }
}
