/*
 * Exercises the error and info boxes at two levels. Where only the texts, their order or the
 * closing matter, a ModalRecorder is set up and its list of shown boxes is compared with what was
 * asked for. Where layout matters, show_and_look opens a box for real, measures its labels and
 * frame while it is up, ends it and hands back a ShownBox. Recorder and subscription alike have to
 * exist before the show call, since the box is dealt with during that call.
 */
#include "message_box.h"

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QLabel>
#include <QWidget>

#include "dialog.h"
#include "gui_support.h"
#include "placement.h"

namespace {

TEST(MessageBox, TitleAndMessageDefaults) {
    struct Case {
        bool info;
        std::optional<std::string_view> title, message;
        const char* shown_title;
        const char* shown_message;
    };
    // An absent title falls back to "Error:" or "Info:" by the kind of box, and an absent message
    // to "(unknown)" in both; a title given alone is not moved into the message.
    const Case cases[] = {
        {false, "C:/x.TOV", "Can't open input file.", "C:/x.TOV", "Can't open input file."},
        {false, "Title only", std::nullopt, "Title only", "(unknown)"},
        {false, std::nullopt, std::nullopt, "Error:", "(unknown)"},
        {false, std::nullopt, "a\nb", "Error:", "a\nb"},
        {true, std::nullopt, "ImgNcol: 512   ImgNrow: 256", "Info:", "ImgNcol: 512   ImgNrow: 256"},
        {true, "Camman", std::nullopt, "Camman", "(unknown)"},
    };
    for (const Case& c : cases) {
        // A fresh recorder per case keeps the count at one, so shown[0] is this case's box.
        ModalRecorder modals;
        (c.info ? show_info_box : show_error_box)(nullptr, c.title, c.message);
        ASSERT_EQ(modals.shown.size(), 1u);
        EXPECT_EQ(modals.shown[0].name, c.info ? "InfoBox" : "ErrorBox");
        EXPECT_EQ(modals.shown[0].title, c.shown_title);
        EXPECT_EQ(modals.shown[0].message, c.shown_message);
    }
}

// What the user sees of a box that is really shown: each text's label, and
// the box's frame on the screen.
struct ShownBox {
    std::string title, message;
    // Both stay false unless a label carrying exactly that text is found, so a text missing from
    // the box fails the test just as a clipped one does.
    bool title_whole = false, message_whole = false;  // the text's bounding rect lies inside its label
    bool inside_screen = false;
    QSize size;
};

ShownBox show_and_look(bool info, const std::string& title, const std::string& message) {
    ShownBox seen;
    const Subscription looking = subscribe_dialog_shown([&](Dialog& box) {
        QWidget* widget = box.widget();
        seen.title = box.text(box_title_id);
        seen.message = box.text(box_message_id);
        for (QLabel* label : widget->findChildren<QLabel*>()) {
            const QFontMetrics metrics(label->font());
            const QRect room = label->contentsRect();
            // A wrapping label is measured at its own width with 1 << 20 pixels of height to
            // spare, which gives the height its lines need; a word too long to break still comes
            // out wider than the room. Other labels are measured unwrapped.
            const QRect needed = label->wordWrap()
                                     ? metrics.boundingRect(QRect(0, 0, room.width(), 1 << 20), Qt::TextWordWrap,
                                                            label->text())
                                     : metrics.boundingRect(QRect(), 0, label->text());
            // The text has to fit its label and the label has to lie within the box, as a label
            // can be large enough and yet be cut off by the window's edge.
            const bool whole = needed.width() <= room.width() && needed.height() <= room.height() &&
                               widget->rect().contains(label->geometry());
            // Labels are told apart by their text alone, so a case needs a title that differs from
            // its message.
            if (label->text().toStdString() == seen.title) seen.title_whole = whole;
            if (label->text().toStdString() == seen.message) seen.message_whole = whole;
        }
        const Box frame = frame_box(widget), area = available_area(widget);
        seen.inside_screen = frame.x >= area.x && frame.y >= area.y && frame.right() <= area.right() &&
                             frame.bottom() <= area.bottom();
        seen.size = widget->size();
        box.end(1);
    });
    (info ? show_info_box : show_error_box)(nullptr, title, message);
    return seen;
}

TEST(MessageBox, ABoxGrowsToShowItsTextsWholeAndStaysOnTheScreen) {
    const std::string caption = "Lena; QUANT: [3]; DITH: [1.0]; ERR: [0.0123]; SNR: [24.71 dB]; BITS: [3]";
    const std::string long_path = "/home/teacher/lessons/image coding/week three/pictures of the class/" +
                                  std::string(40, 'p') + "/my photo of the harbour.TOV";
    const std::string longer_path = "/" + std::string(60, 'a') + "/" + std::string(60, 'b') + "/" +
                                    std::string(60, 'c') + "/" + std::string(60, 'd') + "/" + std::string(50, 'e');
    const Box template_box = dialog_screen_box(error_box_template());
    struct Case {
        const char* name;
        bool info;
        std::string title, message;
        bool grows;
    };
    const Case cases[] = {
        {"a short text keeps the template", false, "C:/x.TOV", "Can't open input file.", false},
        {"Info with a demo's caption", true, caption, "ImgNcol: 200   ImgNrow: 200", true},
        {"Statistics", true, caption, "Mean: 123.45   Std. dev.: 45.67\nMin: 0   Max: 255\nEntropy: 7.12 bits/pixel",
         true},
        {"an error with a long path", false, long_path, "There is no file like that!", true},
        {"a path wider than the screen wraps", false, longer_path, "The file name is longer than 99 characters!", true},
        {"a long message under a short title", false, "Error:", std::string(12, 'x') + " " + caption + " " + caption,
         true},
    };
    for (const Case& c : cases) {
        const ShownBox seen = show_and_look(c.info, c.title, c.message);
        EXPECT_EQ(seen.title, c.title) << c.name;
        EXPECT_EQ(seen.message, c.message) << c.name;
        EXPECT_TRUE(seen.title_whole) << c.name;
        EXPECT_TRUE(seen.message_whole) << c.name;
        EXPECT_TRUE(seen.inside_screen) << c.name;
        EXPECT_GE(seen.size.width(), template_box.width) << c.name;
        EXPECT_GE(seen.size.height(), template_box.height) << c.name;
        // With neither side below the template, a differing size means that at least one side has
        // grown.
        EXPECT_EQ(seen.size != QSize(template_box.width, template_box.height), c.grows) << c.name;
    }
}

TEST(MessageBox, EscapeAndEnterCloseLikeOk) {
    for (auto key : {&Dialog::press_escape, &Dialog::press_enter}) {
        ModalRecorder modals;
        bool ended = false;
        int result = 0;
        // The outcome is read inside the callback, right after the key, while the box is still at
        // hand.
        modals.answer([&](Dialog& box) {
            (box.*key)();
            ended = box.ended();
            result = box.result();
        });
        show_error_box(nullptr, "t", "m");
        EXPECT_TRUE(ended);
        EXPECT_EQ(result, 1);
    }
}

// One recorder spans both calls, so its list gives the order in which the boxes came up.
TEST(MessageBox, TwoBoxesInARowAppearOneAfterTheOther) {
    ModalRecorder modals;
    show_error_box(nullptr, "first", "I could not execute the command above!");
    show_error_box(nullptr, "second", "I could not execute the command above!");
    ASSERT_EQ(modals.shown.size(), 2u);
    EXPECT_EQ(modals.shown[0].title, "first");
    EXPECT_EQ(modals.shown[1].title, "second");
}

}  // namespace
