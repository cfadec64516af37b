// The files of a demo's run: reading the chosen picture or sequence and
// writing each result to a new temporary file that carries the input's
// header, with the failures told in the words of every demo's boxes.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "coding_pipeline.h"
#include "dir_config.h"
#include "result.h"
#include "tov_file.h"
#include "window.h"

// "Can't open input file." or "Can't use input file: ..." titled with the
// input's path, "GlobalAllocPtr failed.", "Can't open output file." or "Can't
// write output file: the disk may be full." titled with the result's path.
extern const TovWords demo_words;

// A buffer of `bytes`, or "GlobalAllocPtr failed.".
Result<std::vector<std::uint8_t>> allocate_demo_buffer(std::size_t bytes);

// Reads the picture at `input_path`, codes it and writes each image the coder
// makes to the next free result name in temp_dir. A run that fails leaves no
// result behind.
Result<CodedResults> code_demo_image(const DirConfig& config, const std::string& input_path, const ImageCoder& coder);
// The same for a coder whose images may have sizes of their own.
Result<CodedResults> code_demo_sized_images(const DirConfig& config, const std::string& input_path,
                                            const SizedImageCoder& coder);

// `bytes` in a new file of the next free kept name in temp_dir
// (Pavex_XX.XXX.jpg, result_launch.h), reserved as results are, for the user
// to open in other programs; its path. A file it could not write whole it
// removes.
Result<std::string> write_kept_file(const DirConfig& config, std::span<const std::uint8_t> bytes);

// `frames` images of the header's size from `path`, one after another.
Result<TovImage> read_demo_input(const std::string& path, int frames = 1);
