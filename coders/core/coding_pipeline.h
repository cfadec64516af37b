// Read an image, code it, write the results under its header: the steps that
// every still demo's Run and every coding tovtool subcommand take, once.
// What differs between them is said by the caller: the words its failures
// are told in, and where the results go.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "result.h"
#include "tov_file.h"

// The images a coder makes, in the order they are written. Each holds whole
// rows of the input's width (as many as it likes: a sequence's frames).
using CodedImages = std::vector<std::vector<std::uint8_t>>;

// The images in a CodedImages, in order; rvalues are moved in (a braced
// list would copy every one).
template <class... Images>
CodedImages coded_images(Images&&... images) {
    CodedImages all;
    all.reserve(sizeof...(images));
    (all.push_back(std::forward<Images>(images)), ...);
    return all;
}

// Codes the input, which it may change or take the pixels of.
using ImageCoder = std::function<Result<CodedImages>(TovImage& input)>;

// Where the results go: the path of result k (0, 1, ...), asked for once the
// results before it are written, and how that path is treated. Reserved
// results are the program's own: when a run fails, none of them is left.
struct ResultPlaces {
    std::function<Result<std::string>(std::size_t k)> path;
    TovCreateMode mode = TovCreateMode::replace;
};

// How one run goes: its words, its results' places and the input's frames.
struct CodingRun {
    const TovWords& words;
    ResultPlaces places;
    int frames = 1;  // the input holds this many images of its header's size
};

// What a run wrote: the coder's images and the paths they went to, in order.
struct CodedResults {
    std::vector<std::string> paths;
    CodedImages images;
};

Result<CodedResults> code_tov_image(const CodingRun& run, const std::string& input_path, const ImageCoder& coder);

// A coder whose images need not be rows of the input's width (a codebook
// picture has a size of its own): beside each image its size, or a zero size
// for rows of the input's width. Each image is written under a copy of the
// input's header with the size fields set to its own size.
struct SizedImages {
    CodedImages images;
    std::vector<ImageSize> sizes;  // as many as images, or fewer: the rest are rows of the input's width
};
using SizedImageCoder = std::function<Result<SizedImages>(TovImage& input)>;

Result<CodedResults> code_tov_sized_images(const CodingRun& run, const std::string& input_path,
                                           const SizedImageCoder& coder);
