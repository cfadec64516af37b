/*
 * Stands in for the user and the process starter in dialog tests. The two recorders install
 * callbacks that note what was opened or started and reply at once, so nothing waits or runs. The
 * free functions take recorded command lines apart and measure whether a label's text fits its
 * place.
 */
#include "gui_support.h"

#include <algorithm>

#include <QFontMetrics>
#include <QLabel>
#include <QWidget>

#include "message_box.h"
#include "process.h"

ModalRecorder::ModalRecorder() {
    answering_ = answer_modal_dialogs([this](Dialog& dialog) {
        Shown entry{dialog.layout().name, "", ""};
        if (dialog.has_control(box_title_id) && dialog.has_control(box_message_id)) {
            entry.title = dialog.text(box_title_id);
            entry.message = dialog.text(box_message_id);
        }
        // Recorded before the answer runs, so a dialog that the answer itself opens comes later in
        // the list.
        shown.push_back(entry);
        if (answers_.empty()) {
            dialog.send_command(id_ok);
        } else {
            // The action leaves the queue before it is called: if it opens another modal dialog,
            // this callback runs again inside it and must find the next answer at the front.
            auto action = std::move(answers_.front());
            answers_.pop_front();
            action(dialog);
        }
        return true;
    });
}

ModalRecorder::~ModalRecorder() = default;

StartRecorder::StartRecorder(bool succeed_) : succeed(succeed_) {
    set_process_starter([this](std::string_view line) {
        lines.emplace_back(line);
        return succeed;
    });
}

// The starter holds a pointer to this object, so it must be taken out before the object goes.
StartRecorder::~StartRecorder() { set_process_starter({}); }

std::string viewer_caption_of(const std::string& line) {
    // 9 is the length of "-caption ". The caption ends at the next space, so it must not contain
    // one; the same holds for the file name below.
    const auto from = line.find("-caption ") + 9;
    return line.substr(from, line.find(' ', from) - from);
}

std::string viewer_file_of(const std::string& line) { return line.substr(line.rfind(' ') + 1); }

bool label_shows_whole(const Dialog& dialog, const std::string& text) {
    for (const QLabel* label : dialog.widget()->findChildren<QLabel*>())
        if (label->text() == QString::fromStdString(text))
            return label->wordWrap() && label->heightForWidth(label->contentsRect().width()) <= label->contentsRect().height();
    return false;
}

std::string plain_text(std::string text) {
    const std::string no_break = "\u00a0";
    std::string plain;
    for (std::size_t at = 0; at < text.size();) {
        // In UTF-8 the no-break space takes two bytes, so both are compared and skipped together.
        const bool blank = text.compare(at, no_break.size(), no_break) == 0;
        plain += blank ? ' ' : text[at];
        at += blank ? no_break.size() : 1;
    }
    return plain;
}

std::optional<std::pair<int, int>> centred_text_columns(const Dialog& dialog, const std::string& text) {
    for (const QLabel* label : dialog.widget()->findChildren<QLabel*>()) {
        if (label->text() != QString::fromStdString(text)) continue;
        // A text of several lines: the widest of them, and all of them high.
        const QFontMetrics metrics(label->font());
        const QStringList lines = label->text().split(QLatin1Char('\n'));
        int advance = 0;
        for (const QString& line : lines) advance = std::max(advance, metrics.horizontalAdvance(line));
        const QRect room = label->contentsRect().translated(label->pos());
        if (advance > room.width() || int(lines.size()) * metrics.height() > room.height()) return std::nullopt;
        // In a room of 100 pixels from column 10, a text 40 wide covers columns 40 to 79.
        const int first = room.x() + (room.width() - advance) / 2;
        return std::pair{first, first + advance - 1};
    }
    return std::nullopt;
}
