// The text of a page as its reader takes it in, and a quoted sentence with
// the figures a program printed filled into its holes.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "result.h"

// Every run of blanks, tabs and line breaks (a no-break space too) one blank,
// and the minus sign (U+2212) the hyphen that programs print, so that a
// sentence may span lines and a page may set its minus signs properly.
std::string plain_text(std::string_view text);

// A help page's text: its tags read as blanks, its entities decoded, then
// plain_text. An entity it does not know stays as written.
std::string html_text(std::string_view html);

// `sentence` with its holes filled: {N} takes figures[N] as printed, {N:.Df}
// rounded to D decimals (0 to 9), half away from zero. The rounding works on
// the printed digits, so a figure that lies exactly halfway ("42.75" to one
// decimal) is a failure: printed, it was rounded already, and only more
// digits can tell which way it goes. "inf" stays "inf" whatever the format.
// Every figure fills a hole at least once, or the holes and the figures do
// not belong together and that is a failure too.
Result<std::string> fill_template(std::string_view sentence, std::span<const std::string> figures);

// The text between the holes of `sentence`, in order, empty pieces left out.
std::vector<std::string> literal_parts(std::string_view sentence);
