// The main dialog of jpeg, "JPEG - Demo": the image row, the quality factor
// and the choice of Huffman tables, and two viewers per run: the picture
// decoded from the JFIF file and the error image. The file itself stays in
// the temporary directory until the next run or the end of the dialog; the
// read-out's tooltip names it.
#pragma once

#include "dir_config.h"
#include "still_demo_dialog.h"

// The dialog's own controls (the frame's are in demo_frame.h).
namespace jpeg_ids {
inline constexpr int quality_bar = 320, quality_text = 321;
inline constexpr int optimise_box = 330;
}  // namespace jpeg_ids

class JpegDialog : public StillDemoDialog {
public:
    explicit JpegDialog(DirConfig config);
};
