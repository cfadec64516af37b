/*
 * Judges the picture importers from outside. For a whole file, the size and greys of our reader
 * are compared with those worked out from Qt's decoding of the same file. For a damaged file, the
 * reader's refusal comes first and its message becomes the measure: the demo's own picture must
 * repeat it, and both tovtool commands must print it and leave no output.
 */
#include "picture_oracle.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QImageReader>

#include <filesystem>

#include "grey.h"
#include "own_picture.h"
#include "picture_io.h"
#include "test_support.h"

namespace {

// A file Qt cannot read gives a null image and so a 0 x 0 picture, which shows up in the callers'
// size check.
GreyPicture qt_greys(const std::string& path, bool upright) {
    QImageReader reader(QString::fromStdString(path));
    reader.setAutoTransform(upright);
    QImage image = reader.read();
    GreyPicture picture;
    picture.size = {image.width(), image.height()};
    const bool grey = image.format() == QImage::Format_Grayscale8;
    // Greys of 8 bits are taken as they stand; every other format, deeper greys and palettes
    // included, goes through 8-bit RGB and luma_601.
    if (!grey) image = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            if (grey) {
                picture.pixels.push_back(image.constScanLine(y)[x]);
                continue;
            }
            const QRgb p = reinterpret_cast<const QRgb*>(image.constScanLine(y))[x];
            picture.pixels.push_back(luma_601(std::uint8_t(qRed(p)), std::uint8_t(qGreen(p)), std::uint8_t(qBlue(p))));
        }
    return picture;
}

}  // namespace

void expect_same_greys(const std::string& path, bool upright) {
    auto ours = read_grey_picture(path);
    ASSERT_TRUE(ours) << ours.error();
    const GreyPicture qt = qt_greys(path, upright);
    ASSERT_EQ(ours->size.columns, qt.size.columns);
    ASSERT_EQ(ours->size.rows, qt.size.rows);
    EXPECT_TRUE(ours->pixels == qt.pixels);
}

void expect_refused_everywhere(const DamagedFile& damaged, const std::string& name) {
    SCOPED_TRACE(damaged.name);
    TempDir dir;
    // The directory for temporary files is fresh, so anything found in it after the failed import
    // was left behind by that import.
    const std::string path = dir.file(name), temp = dir.file("tmp") + "/";
    std::filesystem::create_directory(temp);
    write_bytes(path, damaged.bytes);
    auto read = read_grey_picture(path);
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error().rfind(path + ": ", 0), 0u) << read.error();
    EXPECT_NE(read.error().find(damaged.fault), std::string::npos) << read.error();

    auto own = OwnPicture::import(path, temp);
    ASSERT_FALSE(own);
    EXPECT_EQ(own.error(), read.error());
    EXPECT_TRUE(std::filesystem::is_empty(temp));

    const std::string out = dir.file("out.TOV");
    for (const auto& arguments : {std::vector<std::string>{TOVTOOL_PATH, "import", path, out},
                                  std::vector<std::string>{TOVTOOL_PATH, "import-sequence", path, path, out}}) {
        // One byte for each of 32767 x 32767 pixels would be about 1 GB, far above the 200 MB
        // allowed to the process below.
        const ProcessResult run = run_process(arguments);
        EXPECT_EQ(run.status, 1) << arguments[1];
        EXPECT_NE(run.err.find(read.error()), std::string::npos) << arguments[1] << ": " << run.err;
        EXPECT_FALSE(std::filesystem::exists(out)) << arguments[1];
        // Refused before the pixels a lying header claims were reserved.
        EXPECT_LT(run.peak_kilobytes, 200 * 1024) << arguments[1];
    }
    EXPECT_TRUE(read_bytes(path) == damaged.bytes);
}
