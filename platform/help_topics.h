// The help file's topics by context number: each is the page "<number>.html"
// in docs/help, and the number is what a window passes to show_help_topic().
#pragma once

inline constexpr int help_setup = 514;      // Directories and Set Up
inline constexpr int help_subsample = 528;  // Subsampling
inline constexpr int help_pcm = 529;        // Pulse Code Modulation (PCM)
inline constexpr int help_dpcm = 530;       // Differential PCM (DPCM)
inline constexpr int help_motion = 531;     // Motion compensation
inline constexpr int help_dct = 532;        // DCT coding
inline constexpr int help_jpeg = 533;       // Baseline JPEG
inline constexpr int help_subband = 534;    // Subband coding
inline constexpr int help_vq = 535;         // Vector quantisation
inline constexpr int help_rd_plot = 536;    // The rate-distortion plot
inline constexpr int help_viewer = 544;     // The image viewer Tov_View

// Every topic, in the order of their numbers.
inline constexpr int help_topics[] = {help_setup, help_subsample, help_pcm, help_dpcm, help_motion, help_dct, help_jpeg,
                                   help_subband, help_vq, help_rd_plot, help_viewer};
