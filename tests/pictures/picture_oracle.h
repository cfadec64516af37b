// What the picture tests share: Qt's reader as the judge of the greys a
// whole file gives, and a damaged file's refusal by every way a picture
// comes in.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Our reader and Qt's give the same size and greys (luma of Qt's RGB32, as
// the system computed it when Qt read its pictures); `upright` lets Qt
// apply the EXIF orientation.
void expect_same_greys(const std::string& path, bool upright = false);

struct DamagedFile {
    std::string name;
    std::vector<std::uint8_t> bytes;
    std::string fault;  // a part of the refusal, after the file's name
};

// Written as `name` in a fresh directory, the file is refused with a message
// that names it and the fault, by the reader, by a demo's own picture and by
// tovtool import and import-sequence, which leave no output and never grow
// to the size a lying header claims; the file stays as it was.
void expect_refused_everywhere(const DamagedFile& damaged, const std::string& name);
