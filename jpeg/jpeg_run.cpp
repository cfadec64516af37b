#include "jpeg_run.h"

#include <unistd.h>

#include <utility>

#include "coded_figures.h"
#include "demo_files.h"
#include "jpeg_code.h"
#include "memory_seam.h"

Result<JpegRunResults> jpeg_run(const DirConfig& config, std::string_view input_path, const JpegOptions& options,
                                std::string* quality) {
    std::vector<std::uint8_t> file;
    std::string readout;
    RdPoint point;
    auto coder = [&](TovImage& input) -> Result<CodedImages> {
        // The coder's working memory, about three pictures: the file (near
        // the input's size at quality 100), the decoded and the error image.
        if (!memory_available(3 * input.pixels.size())) return Failure{"GlobalAllocPtr failed."};
        auto coded = TRY(jpeg_code(input.pixels, input.size.columns, input.size.rows, options));
        const CodedQuality figures = TRY(measure_quality(input.pixels, coded.decoded, input.size.columns, input.size.rows));
        readout = readout_text(figures, file_figures(coded.bits_per_pixel, coded.file.size(), coded.header_bytes));
        point = rd_point_of(options.quality, coded.bits_per_pixel, figures);
        file = std::move(coded.file);
        return coded_images(std::move(coded.decoded), std::move(coded.error));
    };
    const auto results = TRY(code_demo_image(config, std::string(input_path), coder));
    auto kept = write_kept_file(config, file);
    if (!kept) {
        // No viewer has them yet: they are ours to take back.
        for (const std::string& path : results.paths) ::unlink(path.c_str());
        return std::move(kept).failure();
    }
    if (quality) *quality = readout;
    return JpegRunResults{results.paths[0], results.paths[1], std::move(kept.value()), file.size(), point};
}
