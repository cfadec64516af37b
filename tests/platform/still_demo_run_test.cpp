// The one still-demo run every technique's Run goes through: what it writes,
// what it hands the dialog, and what it leaves when a run fails.
#include <gtest/gtest.h>

#include <dirent.h>

#include <set>
#include <string>
#include <vector>

#include "coded_figures.h"
#include "coder.h"
#include "dpcm_coder.h"
#include "dpcm_fit.h"
#include "memory_seam.h"
#include "still_demo_run.h"
#include "test_support.h"
#include "tov_file.h"
#include "vq_coder.h"

namespace {

const std::string data_dir = std::string(DATA_DIR) + "/";

std::set<std::string> files_in(const std::string& directory) {
    std::set<std::string> names;
    if (DIR* dir = ::opendir(directory.c_str())) {
        while (const dirent* entry = ::readdir(dir))
            if (entry->d_name[0] != '.') names.insert(entry->d_name);
        ::closedir(dir);
    }
    return names;
}

struct RunPlace {
    TempDir temp;
    DirConfig config{"/opt/demo/", data_dir, temp.path() + "/", "", ""};
};

// Each technique at its start values, but VQ trained on the other images
// with a small codebook, so that a training set is read too.
ParameterValues values_for(const CoderDescriptor& coder) {
    ParameterValues values = start_values(coder.parameters);
    if (&coder == &vq_coder) {
        set_value(coder.parameters, values, "bits", 4);
        set_value(coder.parameters, values, "train", 1);
    }
    return values;
}

std::vector<std::string> training_for(const CoderDescriptor& coder) {
    return &coder == &vq_coder ? other_training_paths(data_dir, "camm200") : std::vector<std::string>{};
}

}  // namespace

// Every picture the coding makes is in a result file of its own, under the
// input's header (with its own size where it has one), in the coding's order;
// the figures are the coding's, the captions its words.
TEST(StillDemoRun, WritesEveryPictureOfEveryTechniqueAsTheCodingMadeIt) {
    const TovImage input = *load_tov_image(data_dir + "camm200.TOV");
    for (const CoderDescriptor* coder : coder_registry()) {
        SCOPED_TRACE(std::string(coder->name));
        const RunPlace place;
        const ParameterValues values = values_for(*coder);
        std::vector<TovImage> others;
        std::vector<GreyView> training;
        for (const std::string& path : training_for(*coder)) others.push_back(*load_tov_image(path));
        for (const TovImage& other : others) training.push_back(other.view());
        CodingContext context;
        context.training = training;
        context.error_image = true;
        auto expected = coder->code(input.view(), values, context);
        ASSERT_TRUE(expected) << expected.error();

        CodingContext run_context;
        run_context.error_image = true;
        auto results = run_still_demo(place.config, {*coder, data_dir + "camm200.TOV", values, run_context,
                                                     training_for(*coder)});
        ASSERT_TRUE(results) << results.error();
        ASSERT_EQ(results->pictures.size(), expected->pictures.size());
        EXPECT_EQ(results->readout, expected->readout);
        EXPECT_EQ(results->point.bits_per_pixel, expected->point.bits_per_pixel);
        EXPECT_EQ(results->point.mse, expected->point.mse);
        EXPECT_EQ(results->kept_file.empty(), expected->file.empty());
        if (!expected->file.empty()) {
            EXPECT_EQ(read_bytes(results->kept_file), expected->file);
        }
        const std::string words = coder->caption(values);
        for (std::size_t k = 0; k < results->pictures.size(); ++k) {
            const ShownPicture& shown = results->pictures[k];
            const CodedPicture& made = expected->pictures[k];
            SCOPED_TRACE(shown.name);
            EXPECT_EQ(shown.name, made.name);
            EXPECT_EQ(results->path_of(shown.name), shown.path);
            EXPECT_EQ(shown.path.rfind(place.temp.path(), 0), 0u) << "in the temporary directory";
            const TovImage written = *load_tov_image(shown.path);
            EXPECT_EQ(written.pixels, made.pixels);
            const ImageSize size = made.size.value_or(input.size);
            EXPECT_EQ(written.size.columns, size.columns);
            EXPECT_EQ(written.size.rows, size.rows);
            EXPECT_EQ(written.header, tov_header_with_size(input.header, size));
            const std::string own(made.caption);
            EXPECT_EQ(shown.caption, made.own_caption ? own : words + (k == 0 ? "" : own));
        }
    }
}

// Room for the input but not for the coder: the demos' memory box, and no
// result file left.
TEST(StillDemoRun, NoRoomForTheCoderLeavesNothing) {
    for (const CoderDescriptor* coder : coder_registry()) {
        SCOPED_TRACE(std::string(coder->name));
        const RunPlace place;
        const ParameterValues values = values_for(*coder);
        CodingContext context;
        context.error_image = true;
        const std::size_t bytes = coder->working_memory({200, 200}, values, context);
        if (bytes <= 40000) continue;  // no room for the input either
        set_memory_limit(bytes - 1);
        auto results =
            run_still_demo(place.config, {*coder, data_dir + "camm200.TOV", values, context, training_for(*coder)});
        set_memory_limit(std::nullopt);
        ASSERT_FALSE(results);
        EXPECT_EQ(results.error(), "GlobalAllocPtr failed.");
        EXPECT_TRUE(files_in(place.temp.path()).empty());
    }
}

// A training picture that is not there is told as an input that is not, and
// the result written so far goes again.
TEST(StillDemoRun, AMissingTrainingPictureIsTheInputsBox) {
    const RunPlace place;
    const CoderDescriptor& vq = vq_coder;
    std::vector<std::string> training = other_training_paths(data_dir, "camm200");
    training[2] = place.temp.file("missing.TOV");
    CodingContext context;
    auto results = run_still_demo(place.config, {vq, data_dir + "camm200.TOV", values_for(vq), context, training});
    ASSERT_FALSE(results);
    EXPECT_EQ(results.error(), "Can't open input file.");
    EXPECT_EQ(results.failure().title(), training[2]);
    EXPECT_TRUE(files_in(place.temp.path()).empty());
}

// DPCM's predictor fitted to a picture too small for a fit: the box names the
// picture and says why, and no result is left.
TEST(StillDemoRun, APictureTooSmallToFitAPredictorIsNamed) {
    const RunPlace place;
    const std::string path = place.temp.file("tiny.TOV");
    write_bytes(path, tov_bytes(2, 1, {16, 32}));
    const CoderDescriptor& dpcm = dpcm_coder;
    ParameterValues values = start_values(dpcm.parameters);
    set_value(dpcm.parameters, values, "fit", 1);
    CodingContext context;
    auto results = run_still_demo(place.config, {dpcm, path, values, context, {}});
    ASSERT_FALSE(results);
    const std::vector<std::uint8_t> pixels = {16, 32};
    const auto why = dpcm_fit_row({pixels, 2, 1}, 3);
    ASSERT_FALSE(why);
    EXPECT_EQ(results.error(), "Cannot fit a predictor to " + path + ": " + why.error());
    EXPECT_FALSE(results.failure().title());
    EXPECT_EQ(files_in(place.temp.path()), std::set<std::string>{"tiny.TOV"});
}
