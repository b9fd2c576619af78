#pragma once

// The program's title: the main window's caption, the About window's and the
// system-information message's, and the application name.
inline constexpr char applicationTitle[] = "TERVAL SIMULATOR";

// The title of every warning the windows show.
inline constexpr char warningTitle[] = "AVISO";
