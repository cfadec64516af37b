// The subsampling demo's prefilter: an ideal low-pass filter with cut-off x
// cycles per pixel, 2x sinc(2x k), weighted by a window and normalised to
// unit gain at zero frequency.
//
// A filter of n taps (n odd) is held as half + 1 values h[0..half], half =
// n / 2: h[half] is the centre tap and h[i], i < half, the tap at distance
// half - i on either side.
#pragma once

#include <vector>

enum class PrefilterWindow { rectangular = 320, triangular = 321, hamming = 322 };

std::vector<double> design_prefilter(int taps, double cut_off, PrefilterWindow window);

// The filter's gain at `frequency` cycles per pixel:
// h[half] + 2 sum h[i] cos(2 pi f (half - i)).
double prefilter_response(const std::vector<double>& h, double frequency);
