/*
 * Checks the downmix matrices by probing them: a full-scale signal is sent through one input
 * channel at a time, and what comes out are that channel's gains. These are compared with a table
 * of relative gains, scaled so that the gains of an output add up to one. That sum is what keeps
 * an output within full scale when its channels are all at full scale together. Channel counts
 * without a layout must give no matrix.
 */
#include "downmix.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// What one full-scale channel alone gives in each output.
std::vector<float> ResponseTo(const player::DownmixMatrix& matrix, unsigned channel) {
  std::vector<float> in(matrix.inputs, 0.0f), out(matrix.outputs, 0.0f);
  in[channel] = 1.0f;
  matrix.Apply(in.data(), out.data());
  return out;
}

TEST(Downmix, FoldsEachLayoutWithTheUsualGains) {
  constexpr float kSide = 0.70710678f;
  struct Case {
    unsigned channels;
    std::vector<std::vector<float>> responses;  // per input channel, before scaling
  };
  // Each inner list is one input channel, in channel order, and holds its gain for each output.
  // From six channels up the fourth gives nothing to either side.
  const Case cases[] = {
      {2, {{1}, {1}}},
      {3, {{1, 0}, {0, 1}, {kSide, kSide}}},
      {4, {{1, 0}, {0, 1}, {kSide, 0}, {0, kSide}}},
      {5, {{1, 0}, {0, 1}, {kSide, kSide}, {kSide, 0}, {0, kSide}}},
      {6, {{1, 0}, {0, 1}, {kSide, kSide}, {0, 0}, {kSide, 0}, {0, kSide}}},
      {7, {{1, 0}, {0, 1}, {kSide, kSide}, {0, 0}, {0.5f, 0.5f}, {kSide, 0}, {0, kSide}}},
      {8, {{1, 0}, {0, 1}, {kSide, kSide}, {0, 0}, {kSide, 0}, {0, kSide}, {kSide, 0}, {0, kSide}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.channels);
    const auto matrix = player::DownmixFor(c.channels);
    ASSERT_TRUE(matrix);
    ASSERT_EQ(matrix->outputs, c.channels == 2 ? 1u : 2u);
    // The same scale for every channel of an output, chosen so that its gains add up to one.
    for (unsigned out = 0; out < matrix->outputs; ++out) {
      // For the left output of six channels the gains add up to 1 + 0.7071 + 0.7071 = 2.4142, so
      // the first channel should come out at 1 / 2.4142 = 0.4142.
      float sum = 0;
      for (const auto& response : c.responses)
        sum += response[out];
      float total = 0;
      for (unsigned channel = 0; channel < c.channels; ++channel) {
        const float got = ResponseTo(*matrix, channel)[out];
        EXPECT_NEAR(got, c.responses[channel][out] / sum, 1e-6) << "channel " << channel;
        total += got;
      }
      EXPECT_NEAR(total, 1.0f, 1e-6);
    }
  }
}

TEST(Downmix, HasNothingForMonoOrUnknownLayouts) {
  for (unsigned channels : {0u, 1u, 9u, 16u})
    EXPECT_FALSE(player::DownmixFor(channels)) << channels;
}

}  // namespace
