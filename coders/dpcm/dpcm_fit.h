// The DPCM predictor fitted to a picture: the least-squares coefficients of
// the coder's own prediction for one model, and the variance of the error
// they leave, as a row of the same form as the coder's table.
//
// The fit runs over the pixels whose four neighbours (left, up-left, up,
// up-right) all lie inside the picture, on the raw grey values: no constant
// term and no mean removed, since the coder predicts from the raw values. It
// solves the normal equations E[n_i n_j] c = E[x n_i] in extended precision
// and rounds each coefficient to 3 decimals; v is the mean of
// (x - sum c_i n_i)^2 over the same pixels with the rounded coefficients,
// rounded to 6 decimals. Neighbours that add nothing to those already taken
// (a flat picture's, say) get the coefficient 0.
#pragma once

#include <cstdint>
#include <span>

#include "dpcm_tables.h"
#include "grey_view.h"
#include "result.h"

// Model is 0..3. A picture of fewer than 3 columns or 2 rows has no pixel to
// fit on and is refused.
Result<DpcmPredictionRow> dpcm_fit_row(GreyView picture, int model);
