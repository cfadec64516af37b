/*
 * Codes one picture in memory, has its result pictures written to files, and gathers names, paths,
 * captions and figures for the dialog. The work happens in a callback handed to
 * code_demo_sized_images, which fills names, captions and figures in the enclosing function; the
 * steps after that call pair them with the written paths by index. When the kept file can't be
 * written, the result pictures are taken back before the failure is returned. KeptFile owns one
 * path at a time and unlinks it when it is replaced or removed.
 */
#include "still_demo_run.h"

#include <unistd.h>

#include <new>
#include <optional>

#include "demo_files.h"
#include "demo_frame.h"
#include "memory_seam.h"
#include "result_launch.h"

namespace {

// Stands for three cases: too little working memory, an allocation that throws, and a coder's
// failure where the technique has no demo_failure of its own.
Failure memory_box() { return Failure{"GlobalAllocPtr failed."}; }

// The words of each picture's caption after the label: the coded picture's
// words, then the picture's own (or its own alone).
std::vector<std::string> caption_words(const StillDemoRun& run, const Coded& coded) {
    const std::string coded_words = run.coder.caption(run.values);
    std::vector<std::string> words;
    for (std::size_t k = 0; k < coded.pictures.size(); ++k) {
        const CodedPicture& picture = coded.pictures[k];
        // The first picture takes the coded words alone, so its own caption counts only with
        // own_caption set. Later pictures add theirs to the coded words.
        words.push_back(picture.own_caption ? std::string(picture.caption)
                                            : coded_words + std::string(k == 0 ? "" : picture.caption));
    }
    return words;
}

}  // namespace

std::string StillDemoResults::path_of(std::string_view name) const {
    for (const ShownPicture& picture : pictures)
        if (picture.name == name) return picture.path;
    return {};
}

Result<StillDemoResults> run_still_demo(const DirConfig& config, StillDemoRun run) {
    std::optional<Coded> figures;  // the coding's, its pictures taken by the files
    std::vector<std::string> names, captions;
    auto coder = [&](TovImage& input) -> Result<SizedImages> {
        std::vector<TovImage> training;
        for (const std::string& path : run.training_paths) training.push_back(TRY(read_demo_input(path)));
        // Views are taken once the training vector is full, since its growth would move the
        // pictures. Both vectors have to last until code() returns.
        std::vector<GreyView> views;
        for (const TovImage& picture : training) views.push_back(picture.view());
        run.context.training = views;
        run.context.input_path = run.input_path;
        if (!memory_available(run.coder.working_memory(input.size, run.values, run.context))) return memory_box();
        Result<Coded> coded = run.coder.code(input.view(), run.values, run.context);
        if (!coded) {
            Failure failure = std::move(coded).failure();
            return run.coder.demo_failure ? run.coder.demo_failure(std::move(failure), run.input_path, memory_box())
                                          : memory_box();
        }
        // Captions are read from coded's pictures, so this comes before coded is moved into
        // figures.
        captions = caption_words(run, *coded);
        SizedImages images;
        // Names, pixels and sizes grow by one entry per picture, so index k means the same picture
        // in each. A picture without a size passes a default ImageSize.
        for (CodedPicture& result : coded->pictures) {
            names.emplace_back(result.name);
            images.images.push_back(std::move(result.pixels));
            images.sizes.push_back(result.size.value_or(ImageSize{}));
        }
        figures = std::move(coded.value());
        return images;
    };
    CodedResults written;
    try {
        written = TRY(code_demo_sized_images(config, run.input_path, coder));
    } catch (const std::bad_alloc&) {
        return memory_box();
    }
    StillDemoResults results;
    if (!figures->file.empty()) {
        auto kept = write_kept_file(config, figures->file);
        if (!kept) {
            // No viewer has them yet: they are ours to take back.
            for (const std::string& path : written.paths) ::unlink(path.c_str());
            return std::move(kept).failure();
        }
        results.kept_file = std::move(kept.value());
    }
    for (std::size_t k = 0; k < written.paths.size(); ++k)
        results.pictures.push_back({names[k], written.paths[k], captions[k]});
    results.point = figures->point;
    results.readout = std::move(figures->readout);
    return results;
}

void show_still_demo_results(ResultViewers& viewers, Window* owner, const std::string& label,
                             const StillDemoResults& results) {
    for (const ShownPicture& picture : results.pictures) {
        std::string caption = label;
        append_caption(caption, picture.caption);
        viewers.start(owner, caption, picture.path);
    }
}

std::vector<std::string> other_training_paths(const std::string& data_dir, std::string_view chosen_base_name) {
    std::vector<std::string> paths;
    for (const ImageChoice& image : still_images)
        if (image.base_name != chosen_base_name) paths.push_back(data_dir + image.base_name + ".TOV");
    return paths;
}

void KeptFile::keep(std::string path) {
    remove();
    path_ = std::move(path);
}

void KeptFile::remove() {
    if (!path_.empty()) ::unlink(path_.c_str());
    // An empty path means nothing is kept, so a second remove() does nothing.
    path_.clear();
}
