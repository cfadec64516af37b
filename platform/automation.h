// Unattended runs, for process tests and screenshots. The environment
// variable VORK_AUTOMATION holds directives separated by ";":
//
//   log=FILE                  append a line for every dialog shown, box, program
//                             start and help request
//   boxes=ok                  boxes are logged as "box NAME TITLE | MESSAGE" and
//                             closed at once instead of waiting for the user
//   start=log                 command lines are logged and reported started,
//                             but not run
//   places=log                every dialog and picture window shown is logged as
//                             "place NAME X Y WIDTH HEIGHT", its frame included
//   picture=FILE              the file dialog for a picture of one's own answers FILE
//   save_as=FILE              the Save As file dialog answers FILE
//   thumbs=NAME:ID@P,...      when dialog NAME is shown, move these scroll bars'
//                             thumbs to P, as a user's drag ends there
//   commands=NAME:ID,ID,...   then click these controls (or choose these
//                             entries of its controls' popup menus)
//   screenshot=NAME:FILE      then save a picture of it as a PNG file; in the
//                             path of a window's picture "{caption}" stands for
//                             its caption's letters and digits
//   close=NAME                then ask it to close, as its window's close box does
//   popup=NAME                a picture window NAME opens its popup menu before
//                             its screenshot, which then shows the whole screen
//   quit_after_paint          the program ends once a picture window has been
//                             painted for the first time (start-up benchmarks)
//   loop_screenshot=FILE      when a command's own loop starts (a movie plays),
//                             save a picture of the whole screen
//   loop_commands=ID,ID,...   then send these menu commands to the loop's window
//
// NAME is a dialog's template name (MainBox, ErrorBox, ...) or a picture
// window's class (TovView, Movies); commands to a window are menu commands.
// A rate-distortion plot window is RdPlot: its commands, screenshot and close
// wait until its curves are computed.
//
// Without the variable nothing changes.
//
// Automation sits above the rest of the layer: it subscribes to the layer's
// trace and hooks (trace.h, dialog.h, picture_window.h, local_loop.h) and
// answers in the user's place through the same seams tests use; nothing in the
// layer calls it.
#pragma once

#include <string>

// Reads the variable and subscribes to what it asks for, for the rest of the
// program's run. The application calls it once.
void install_automation();

// Saves a picture of a widget's window as a PNG file; false on failure.
class QWidget;
bool save_screenshot(QWidget* widget, const std::string& path);
