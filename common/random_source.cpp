/*
 * Takes a seed from the clock's low 16 bits, repeating every 65536 seconds.
 */
#include "random_source.h"

#include <ctime>

std::uint16_t calendar_seed() { return std::uint16_t(std::time(nullptr) & 0xFFFF); }
