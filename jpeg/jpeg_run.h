// One JPEG run: the chosen picture (a test image or one of the user's own)
// encoded to a JFIF file, that file's bytes decoded again by our decoder, the
// decoded image and the error image written to two new temporary result
// files, and the file itself kept in the temporary directory as
// Pavex_XX.XXX.jpg for the user to open in any other program.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "dir_config.h"
#include "image_metrics.h"
#include "jpeg_codec.h"
#include "rd_curves.h"
#include "result.h"

struct JpegRunResults {
    std::string decoded;
    std::string error;
    std::string jpeg_file;  // the kept .jpg
    std::size_t file_bytes = 0;
    RdPoint point;  // the run's rate and quality, as its read-out gives them (with it asked for)
};

// The results' paths, or why there are none (for the dialog's boxes); a run
// that fails leaves no file behind. `quality` receives the read-out of the
// decoded image against the input, with the file's bits per pixel, its size
// and its headers (coded_figures.h).
Result<JpegRunResults> jpeg_run(const DirConfig& config, std::string_view input_path, const JpegOptions& options,
                                std::string* quality = nullptr);
