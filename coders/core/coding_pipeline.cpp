/*
 * Reads the input, hands it to the coder, then writes each image it returns, asking for a path
 * just before each write. The plain entry point wraps its coder and goes through the sized one, so
 * both share one write loop. A failure at any step returns early, and the guard over the written
 * paths then cleans up.
 */
#include "coding_pipeline.h"

#include <unistd.h>

namespace {

// Results written so far; a run that fails before it ends removes them when
// they are reserved ones.
class WrittenResults {
public:
    explicit WrittenResults(TovCreateMode mode) : mode_(mode) {}
    WrittenResults(const WrittenResults&) = delete;
    WrittenResults& operator=(const WrittenResults&) = delete;
    ~WrittenResults() {
        if (mode_ == TovCreateMode::reserved && !kept_)
            for (const std::string& path : paths_) ::unlink(path.c_str());
    }
    void add(std::string path) { paths_.push_back(std::move(path)); }
    std::vector<std::string> keep() {
        // Disarms the destructor, which also runs on each early return.
        kept_ = true;
        return std::move(paths_);
    }

private:
    TovCreateMode mode_;
    std::vector<std::string> paths_;
    bool kept_ = false;
};

}  // namespace

Result<CodedResults> code_tov_image(const CodingRun& run, const std::string& input_path, const ImageCoder& coder) {
    return code_tov_sized_images(run, input_path, [&coder](TovImage& input) -> Result<SizedImages> {
        return SizedImages{TRY(coder(input)), {}};
    });
}

Result<CodedResults> code_tov_sized_images(const CodingRun& run, const std::string& input_path,
                                           const SizedImageCoder& coder) {
    TovImage input = TRY(read_tov_image(input_path, run.words, run.frames));
    // Taken before the coder runs, since it may change the input.
    const TovHeader header = input.header;
    const int columns = input.size.columns;
    SizedImages coded = TRY(coder(input));
    CodedImages& images = coded.images;
    WrittenResults written(run.places.mode);
    for (std::size_t k = 0; k < images.size(); ++k) {
        std::string path = TRY(run.places.path(k));
        const bool own_size = k < coded.sizes.size() && coded.sizes[k].pixels() > 0;
        // Without an own size the rows follow from the bytes: 65536 bytes at 256 columns give 256
        // rows.
        const ImageSize size = own_size ? coded.sizes[k] : ImageSize{columns, int(images[k].size() / std::size_t(columns))};
        TRY(write_tov_image(path, own_size ? tov_header_with_size(header, size) : header, size, images[k], run.words,
                            run.places.mode));
        written.add(std::move(path));
    }
    return CodedResults{written.keep(), std::move(images)};
}
