// The error box and the info box: a title line and a message beside a
// picture, with one OK button. A missing title keeps "Error:" or "Info:", a
// missing message "(unknown)". Escape closes a box like OK. A line feed in the
// message starts a new line.
//
// A box is never smaller than its template and grows to show both texts
// whole: as wide as their longest line while the screen's available width
// has room, then wrapping them there, and as high as they wrap.
#pragma once

#include <optional>
#include <string_view>

#include "dialog_template.h"
#include "result.h"
#include "window.h"

inline constexpr int box_title_id = 4097;
inline constexpr int box_message_id = 4098;
inline constexpr int error_picture_id = 901;
inline constexpr int info_picture_id = 904;

void show_error_box(Window* owner, std::optional<std::string_view> title, std::optional<std::string_view> message);
void show_info_box(Window* owner, std::optional<std::string_view> title, std::optional<std::string_view> message);

// An error box for each of the failure's messages, in order.
void show_failure_boxes(Window* owner, const Failure& failure);

// The templates as they are for texts that fit them, for tests and screenshots.
const DialogTemplate& error_box_template();
const DialogTemplate& info_box_template();
