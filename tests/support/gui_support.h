// Driving dialogs headless: the modal dialogs a procedure opens (boxes, Set
// Up) are recorded and answered by the test, and program starts are captured.
#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "dialog.h"

class ModalRecorder {
public:
    struct Shown {
        std::string name;     // template name: ErrorBox, InfoBox, SetupBox, ...
        std::string title;    // boxes: the title line
        std::string message;  // boxes: the message
    };

    ModalRecorder();
    ~ModalRecorder();
    ModalRecorder(const ModalRecorder&) = delete;
    ModalRecorder& operator=(const ModalRecorder&) = delete;

    // Answers for the next modal dialogs, in order; when none is left a dialog
    // gets command 1 (OK).
    void answer(std::function<void(Dialog&)> action) { answers_.push_back(std::move(action)); }

    std::vector<Shown> shown;

private:
    std::deque<std::function<void(Dialog&)>> answers_;
    Subscription answering_;  // last: it goes first, before the answers it uses
};

// Where the dialog's centred static text `text` is drawn: the pixels first..last
// of the dialog's columns it covers, or nothing when it is cut (its label is
// narrower than the text in the label's font) or no label holds it.
std::optional<std::pair<int, int>> centred_text_columns(const Dialog& dialog, const std::string& text);

// Whether a label holding `text` shows it whole: wrapped where it may, within
// the lines it has room for.
bool label_shows_whole(const Dialog& dialog, const std::string& text);

// `text` with its no-break spaces (U+00A0) as blanks, as a reader sees it.
std::string plain_text(std::string text);

// The parts of a recorded viewer command line
// "PROGRAM -caption CAPTION -xy X Y FILE".
std::string viewer_caption_of(const std::string& line);
std::string viewer_file_of(const std::string& line);

class StartRecorder {
public:
    explicit StartRecorder(bool succeed = true);
    ~StartRecorder();
    StartRecorder(const StartRecorder&) = delete;
    StartRecorder& operator=(const StartRecorder&) = delete;

    bool succeed;
    std::vector<std::string> lines;
};
