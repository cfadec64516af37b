/*
 * Collects one block's symbols into a vector in coding order, computing the non-zero mask itself
 * before running the shared template.
 */
#include "jpeg_symbols.h"

std::vector<JpegSymbol> jpeg_block_symbol_list(std::span<const std::int16_t, 64> zigzag, int previous_dc) {
    struct Collect {
        std::vector<JpegSymbol> list;
        void dc(JpegSymbol s) { list.push_back(s); }
        void ac(JpegSymbol s) { list.push_back(s); }
    } collect;
    jpeg_block_symbols(zigzag.data(), jpeg_nonzero_mask(zigzag.data()), previous_dc, collect);
    return collect.list;
}
