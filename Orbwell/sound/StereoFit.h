// StereoFit: fits the mixer's interleaved stereo to an output of another channel count.
#pragma once

// Writes `frames` frames of interleaved stereo into `channels` interleaved channels: one channel
// takes the mean of left and right, three or more take left and right on the first two and silence
// on the rest, two copy. `out` may be `stereo` itself. Any thread; allocates nothing.
void fitStereo(const float* stereo, float* out, int frames, int channels);
