// Directory configuration files.
//
// A program finds its directories through a small text file. Set Up writes it
// as seven lines ending in CR LF:
//
//   (empty)
//   ;  Initialization file for "Image Coding - Demo" program.
//   ;  Do *not* edit by hand - use `Set Up' option.
//   (empty)
//   EXECDIR /home/demo/bin/
//   DATADIR /home/demo/data/
//   TEMPDIR /tmp/demo/
//
// The launcher's set is EXECDIR, DATADIR, TEMPDIR; the motion demo's file,
// titled "Motion Estimation Demo", holds SEQUDIR, MOVEDIR, TEMPDIR. Values are
// plain prefixes: a file name is appended directly, so a directory ends in "/"
// (the writer adds it; an empty field is written as "./", the current
// directory).
//
// Reading takes the file in pieces of at most 99 characters, each treated as a
// line. A line's key is the run of ASCII letters at its very start (at most
// 19); it is compared case-sensitively with every key of the set. The value is
// the first run of non-white-space after the key, skipping blanks and tabs, so
// DATADIR=x gives the value "=x" and DATADIR x junk gives "x". A later line
// wins over an earlier one. A key directly followed by a digit or underscore
// (DATADIR2) is a longer name and matches nothing. Lines end in LF or CR LF.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "result.h"

struct DirConfig {
    std::string exec_dir;
    std::string data_dir;
    std::string temp_dir;
    std::string sequ_dir;
    std::string move_dir;
};

enum class ConfigKeys { launcher, motion };

inline constexpr std::size_t config_value_limit = 99;  // characters of a stored value
inline constexpr std::size_t config_field_limit = 98;  // characters Set Up takes from a field
inline constexpr std::size_t config_path_limit = 99;   // characters of a path that are read
inline constexpr char directory_separator = '/';

inline constexpr std::string_view launcher_title = "Image Coding - Demo";
inline constexpr std::string_view motion_title = "Motion Estimation Demo";

// The three key names of a set, in file order.
std::array<std::string_view, 3> config_key_names(ConfigKeys keys);
// The three fields of a set, in the same order.
std::array<std::string*, 3> config_fields(DirConfig& config, ConfigKeys keys);
std::array<const std::string*, 3> config_fields(const DirConfig& config, ConfigKeys keys);

// Success when every key of the set was found; otherwise a failure titled
// with the path that says why (the system's reason, or the keys missing).
// Values read before a missing key or an unreadable file stay in `config`.
Result<void> read_dir_config(std::string_view path, ConfigKeys keys, DirConfig& config);

// Rewrites the whole file from the three values, in key order. The new text is
// written beside the old file and renamed over it, so a failure leaves the old
// file as it was; success means the file now holds the new text, a failure
// (titled with the path) says why not.
Result<void> write_dir_config(std::string_view path, std::string_view title, ConfigKeys keys,
                              const std::array<std::string, 3>& values);

// The text write_dir_config writes, without touching the disk.
std::string dir_config_text(std::string_view title, ConfigKeys keys,
                            const std::array<std::string, 3>& values);

// The configuration path of an executable: the extension of its file name
// replaced by ".INI", or ".INI" appended when the file name has none. A dot in
// a directory name is not an extension.
std::string config_path_for(std::string_view executable_path);

// config_path_for the running program.
std::string own_config_path();
