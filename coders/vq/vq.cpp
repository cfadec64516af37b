// Vector quantisation: parameters, vectors, coding and the pictures.
#include "vq.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <new>
#include <string>

#include "error_image.h"
#include "image_metrics.h"
#include "memory_seam.h"
#include "parallel.h"
#include "vq_cells.h"

namespace {

// Rows of pixels (or of blocks) go to the threads some 64K pixels at a time.
std::size_t rows_per_chunk(std::size_t pixels_per_row) {
    // The inner maximum prevents a division by zero for an empty row, and the outer one keeps a
    // chunk at one row or more when a row exceeds 65536 pixels. A row of 512 gives chunks of 128
    // rows.
    return std::max<std::size_t>(1, 65536 / std::max<std::size_t>(1, pixels_per_row));
}

// Rounds half away from zero, so 127.5 becomes 128. The clamp has to precede the cast, because
// converting a double outside the byte's range is undefined.
std::uint8_t grey_of(double component) {
    return static_cast<std::uint8_t>(std::clamp(std::round(component), 0.0, 255.0));
}

// Every codeword as the bytes it decodes to, codeword after codeword.
std::vector<std::uint8_t> decoded_codewords(const VqCodebook& codebook) {
    std::vector<std::uint8_t> greys(codebook.codewords.size());
    for (std::size_t i = 0; i < greys.size(); ++i) greys[i] = grey_of(codebook.codewords[i]);
    return greys;
}

// Each block of the image replaced by its codeword's bytes; only the pixels
// inside the image are kept.
std::vector<std::uint8_t> decode(GreyView image, int k, std::span<const std::uint32_t> indices,
                                 std::span<const std::uint8_t> greys) {
    const std::size_t columns = static_cast<std::size_t>(image.columns), d = static_cast<std::size_t>(k * k);
    // Rounded up so that a partial block at the right edge counts. It must agree with the block
    // count in vq_vectors, whose raster order the indices follow.
    const int across = (image.columns + k - 1) / k;
    std::vector<std::uint8_t> decoded(image.pixels.size());
    // Each chunk writes its own rows of the output and only reads the shared indices and greys, so
    // no locking is needed.
    parallel_ranges(static_cast<std::size_t>(image.rows), rows_per_chunk(columns), [&](std::size_t first, std::size_t last) {
        for (int y = static_cast<int>(first); y < static_cast<int>(last); ++y)
            for (int x = 0; x < image.columns; ++x) {
                // With k = 4 and 10 columns there are 3 blocks across; pixel x = 5, y = 6 lies in
                // block 1 * 3 + 1 = 4 and takes component 2 * 4 + 1 = 9 of its codeword.
                const std::size_t block = static_cast<std::size_t>((y / k) * across + x / k);
                decoded[static_cast<std::size_t>(y) * columns + static_cast<std::size_t>(x)] =
                    greys[indices[block] * d + static_cast<std::size_t>((y % k) * k + x % k)];
            }
    });
    return decoded;
}

// The codewords as tiles of 16 x 16 in index order, 16 (or all) a row,
// framed and separated by lines of grey 0.
void draw_codebook(const VqCodebook& codebook, int k, std::span<const std::uint8_t> greys, VqResults& results) {
    // The pitch is a tile and the one-pixel line after it; the extra 1 in the picture's sides is
    // the line before the first tile.
    constexpr int tile = 16, pitch = tile + 1;
    const int size = codebook.size();
    // Needs at least one codeword, since across is a divisor. 1024 codewords give 16 across and 64
    // down, a picture of 273 x 1089; 2 codewords give 35 x 18.
    const int across = std::min(size, 16), down = (size + across - 1) / across, square = tile / k;
    results.codebook_columns = pitch * across + 1;
    results.codebook_rows = pitch * down + 1;
    const std::size_t columns = static_cast<std::size_t>(results.codebook_columns), d = static_cast<std::size_t>(k * k);
    // Filling everything with 0 draws the frame and separators at once; the loops below only paint
    // inside the tiles.
    results.codebook.assign(columns * static_cast<std::size_t>(results.codebook_rows), 0);
    for (int j = 0; j < size; ++j) {
        const int left = 1 + pitch * (j % across), top = 1 + pitch * (j / across);
        const std::uint8_t* c = greys.data() + static_cast<std::size_t>(j) * d;
        for (int y = 0; y < tile; ++y)
            for (int x = 0; x < tile; ++x)
                results.codebook[static_cast<std::size_t>(top + y) * columns + static_cast<std::size_t>(left + x)] =
                    c[(y / square) * k + x / square];
    }
}

}  // namespace

// Both entry points call this before using the parameters. Later code relies on it: 1 << bits
// stays within 2..1024, and k divides the 16-pixel tile exactly.
Result<void> check_vq_parameters(const VqParameters& parameters) {
    if (parameters.block != 2 && parameters.block != 4) return Failure{"the block must be 2 x 2 or 4 x 4"};
    if (parameters.bits < 1 || parameters.bits > 10)
        return Failure{"the bits per index must be 1..10 (codebooks of 2..1024 codewords)"};
    return {};
}

// Sizes the whole result first, then fills it image by image, so the buffer never moves while
// threads write to it. The block must be positive, since it is a divisor.
std::vector<std::uint8_t> vq_vectors(std::span<const GreyView> images, int block) {
    const int k = block;
    const std::size_t d = static_cast<std::size_t>(k * k);
    std::size_t total = 0;
    for (GreyView image : images)
        total += static_cast<std::size_t>((image.columns + k - 1) / k) *
                 static_cast<std::size_t>((image.rows + k - 1) / k) * d;
    std::vector<std::uint8_t> vectors(total);
    std::uint8_t* out = vectors.data();
    for (GreyView image : images) {
        // Each row of blocks fills its own run of the vectors.
        const std::size_t across = static_cast<std::size_t>((image.columns + k - 1) / k);
        const std::size_t down = static_cast<std::size_t>((image.rows + k - 1) / k);
        parallel_ranges(down, rows_per_chunk(across * d), [&](std::size_t first, std::size_t last) {
            // The start follows from the row number alone, so the order does not depend on how the
            // rows were shared out. For 10 columns and k = 4, row 1 begins at byte 3 * 16 = 48.
            std::uint8_t* next = out + first * across * d;
            for (int top = static_cast<int>(first) * k; top < static_cast<int>(last) * k; top += k)
                for (int left = 0; left < image.columns; left += k)
                    for (int r = 0; r < k; ++r) {
                        // Rows below the image repeat the last one: with 6 rows, top = 4 and r = 3
                        // ask for row 7 and get row 5. Columns are held back the same way.
                        const std::size_t row = static_cast<std::size_t>(std::min(top + r, image.rows - 1)) *
                                                static_cast<std::size_t>(image.columns);
                        for (int c = 0; c < k; ++c) {
                            const int column = std::min(left + c, image.columns - 1);
                            *next++ = image.pixels[row + static_cast<std::size_t>(column)];
                        }
                    }
        });
        // Moved on only after the parallel loop has finished, because its chunks read this pointer
        // by reference.
        out += across * down * d;
    }
    return vectors;
}

Result<std::vector<std::uint8_t>> vq_training_vectors(std::span<const GreyView> images, int block) {
    // The same sum as the total in vq_vectors, worked out beforehand so that the request can be
    // refused without allocating. If one formula changes, so must the other.
    std::size_t bytes = 0;
    for (GreyView image : images)
        bytes += static_cast<std::size_t>((image.columns + block - 1) / block) *
                 static_cast<std::size_t>((image.rows + block - 1) / block) * static_cast<std::size_t>(block * block);
    const Failure no_memory{"not enough memory for the training vectors"};
    if (!memory_available(bytes)) return no_memory;
    try {
        return vq_vectors(images, block);
    } catch (const std::bad_alloc&) {
        // An allocation can still fail after the check above, and the caller then gets the same
        // failure rather than an exception.
        return no_memory;
    }
}

namespace {

Result<void> check_image(GreyView image) {
    // The exact size match lets later code index pixels by row and column without checks. The
    // limit of 32767 a side keeps the pixel count below 2^31, so block numbers computed as int in
    // decode cannot overflow.
    if (image.columns < 1 || image.rows < 1 || image.columns > 32767 || image.rows > 32767 ||
        image.pixels.size() != static_cast<std::size_t>(image.columns) * static_cast<std::size_t>(image.rows))
        return Failure{"the image is not columns x rows"};
    return {};
}

// Codes the image with the trained codebook: the indices, the pictures and
// the rates. `own` holds the image's vectors, or nothing when they are yet to make.
VqResults code_with(GreyView image, std::vector<std::uint8_t> own, VqTraining training,
                    const VqParameters& parameters) {
    const int k = parameters.block;
    // Empty when the codebook was trained on a supplied set or handed in already trained; the
    // image's vectors are still needed for the search.
    if (own.empty()) own = vq_vectors(std::span<const GreyView>(&image, 1), k);
    VqResults results;
    results.training = std::move(training);
    // Bound to the moved-in copy inside the results, not to the parameter, which the line above
    // has emptied.
    const VqCodebook& codebook = results.training.codebook;
    const VqAssignment assignment = vq_nearest(own, codebook);
    const std::vector<std::uint8_t> greys = decoded_codewords(codebook);
    results.decoded = decode(image, k, assignment.indices, greys);
    results.error.resize(image.pixels.size());
    const std::size_t columns = static_cast<std::size_t>(image.columns);
    parallel_ranges(static_cast<std::size_t>(image.rows), rows_per_chunk(columns), [&](std::size_t first, std::size_t last) {
        const std::size_t begin = first * columns, count = (last - first) * columns;
        write_error_image(image.pixels.subspan(begin, count), std::span(results.decoded).subspan(begin, count),
                          std::span(results.error).subspan(begin, count));
    });
    draw_codebook(codebook, k, greys, results);

    const std::size_t blocks = assignment.indices.size();
    const double pixels = static_cast<double>(image.pixels.size());
    // For 512 x 512 pixels, k = 4 and b = 8: 16384 blocks * 8 / 262144 = 0.5 bits per pixel. The
    // codebook figure below is then 256 * 16 * 8 / 262144 = 0.125.
    results.bits_per_pixel = static_cast<double>(blocks * static_cast<std::size_t>(parameters.bits)) / pixels;
    const std::vector<std::uint64_t> counts = vq_index_counts(assignment.indices, codebook.size());
    results.index_entropy = entropy_of_counts(counts, blocks);
    results.entropy_bits_per_pixel = static_cast<double>(blocks) * results.index_entropy / pixels;
    const std::size_t codebook_bytes = static_cast<std::size_t>(codebook.size()) * static_cast<std::size_t>(codebook.dimension);
    results.codebook_bits_per_pixel = static_cast<double>(codebook_bytes * 8) / pixels;
    return results;
}

}  // namespace

Result<VqResults> vq_code(GreyView image, std::span<const std::uint8_t> training_vectors,
                          const VqParameters& parameters, const VqProgress& progress) {
    if (auto checked = check_vq_parameters(parameters); !checked) return checked.failure();
    if (auto checked = check_image(image); !checked) return checked.failure();
    const int k = parameters.block, d = k * k;
    // An empty set passes this test, since 0 is a multiple of d, and is replaced by the image's
    // own vectors below.
    if (training_vectors.size() % static_cast<std::size_t>(d) != 0)
        return Failure{"the training set is not a whole number of " + std::to_string(k) + " x " + std::to_string(k) +
                       " vectors"};
    try {
        std::vector<std::uint8_t> own;
        if (training_vectors.empty()) {
            own = vq_vectors(std::span<const GreyView>(&image, 1), k);
            // The span now points into own, so own must stay put until vq_train has returned.
            training_vectors = own;
        }
        // Read before own is moved into code_with, after which its emptiness would no longer say
        // where the training set came from.
        const bool own_codebook = !own.empty();
        VqTraining training = TRY(vq_train(training_vectors, d, 1 << parameters.bits, progress));
        VqResults results = code_with(image, std::move(own), std::move(training), parameters);
        results.codebook_sent = own_codebook;
        return results;
    } catch (const std::bad_alloc&) {
        return Failure{"not enough memory for the coder"};
    }
}

Result<VqResults> vq_code_trained(GreyView image, VqTraining training, const VqParameters& parameters) {
    if (auto checked = check_vq_parameters(parameters); !checked) return checked.failure();
    if (auto checked = check_image(image); !checked) return checked.failure();
    // The codebook comes from the caller, so its shape is checked against the parameters: decode
    // steps through the codewords in strides of k * k, and the rate counts b bits per index.
    if (training.codebook.dimension != parameters.block * parameters.block ||
        training.codebook.size() != 1 << parameters.bits)
        return Failure{"the codebook does not have 2^b codewords of k x k components"};
    try {
        // The empty vector makes code_with cut the image into vectors itself. codebook_sent keeps
        // its default of false, so the codebook's cost stays out of the sent rate.
        return code_with(image, {}, std::move(training), parameters);
    } catch (const std::bad_alloc&) {
        return Failure{"not enough memory for the coder"};
    }
}
