// The texts the converter shows on the console before it starts converting.

#ifndef RCPCNV_DRIVER_CONSOLE_TEXTS_H_
#define RCPCNV_DRIVER_CONSOLE_TEXTS_H_

#include <array>
#include <string_view>

namespace rcpcnv {

inline constexpr std::array<std::string_view, 4> kBannerLines = {
    "",
    "MKC to DK File Conversion Utility - v1.1",
    "     Copyright (c) 2026 the RCPCNV authors. Free to use and share.",
    "",
};

// Shown under the banner when the arguments cannot be used. The lines are
// kept exactly as users have always seen them, odd spacing included.
inline constexpr std::array<std::string_view, 19> kUsageLines = {
    "Usage:   RCPCNV ccfilename dkfilename [/t]",
    "         Optional /t switch converts titles to lower case",
    "         (Output can be redirected to a file with \">filename\"",
    "",
    "Purpose: Convert recipes in MKC Text format into",
    "         the format imported by Dish-Keeper.",
    "",
    "Example: RCPCNV SOUTHERN.TXT SOUTHERN.DKF /t",
    "         This would convert an MKC text file named \"SOUTHERN.TXT\"",
    "         to a Dish-Keeper import file named \"SOUTHERN.DKF\", and the "
    "\"/t\"",
    "         switch would convert titles to lower case letters.",
    "",
    "This program was designed and tested with MKC v4.12.  It may not",
    "work with other versions of MKC, and requires v6.20 or later of DK.",
    "Note that formats between MKC and DK differ significantly, and RCPCNV "
    "tries",
    "to do the best conversion possible.  Always review converted recipes to ",
    "ensure they were converted to your satisfaction.  Contact Orlenco if",
    "you need assistance!",
    "",
};

// The last line in a console window of the run's own (a double-click in
// Explorer), before the run waits for a key to let the window close.
inline constexpr std::string_view kCloseWindowLine =
    "Press any key to close this window.";

}  // namespace rcpcnv

#endif  // RCPCNV_DRIVER_CONSOLE_TEXTS_H_
